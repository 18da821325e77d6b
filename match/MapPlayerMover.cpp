/*
 * Turns a list of room players into planned moves and carries them out on the server. The public
 * move calls differ in which players they pick; they meet in MovePlayers, which pairs living
 * players with spawn points, starts the transition and hands the plan to TeleportPlanned, either
 * at once or through MoveRoutine after a delay. MoveSelectedPlayersToTheMap has to run before
 * MoveTheRestOfPlayers, because it fills the hunters list that the second call reads. The role is
 * set only after a teleport has succeeded, so a failed move leaves it as it was.
 */
#include "match/MapPlayerMover.h"

#include <algorithm>

#include "match/GameplayManager.h"
#include "match/HuntersSelectorHandler.h"
#include "match/MapPlayerSpawnPoints.h"
#include "match/MapsManager.h"
#include "match/MatchPlayers.h"
#include "match/WhiteBoardNetwork.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/TweenManager.h"
#include "platform/net/NetworkRunner.h"
#include "player/PlayerSpawner.h"
#include "rooms/FusionRoomFlow.h"

namespace hs {

namespace {
PlayerSpawner* SpawnerOf(net::NetworkObject* object) { return MatchPlayers::SpawnerOf(object); }
bool Contains(const std::vector<engine::Ref<net::NetworkObject>>& list, const net::NetworkObject* object) {
    return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.Get() == object; });
}
}  // namespace

GameplayManager* MapPlayerMover::Gameplay() { return MatchPlayers::FindCached(world(), gameplayManager); }
HuntersSelectorHandler* MapPlayerMover::Selector() { return MatchPlayers::FindCached(world(), huntersSelectorHandler); }
WhiteBoardNetwork* MapPlayerMover::Board() { return MatchPlayers::FindCached(world(), whiteBoardNetwork); }

std::vector<net::NetworkObject*> MapPlayerMover::GameplayPlayers() const { return MatchPlayers::GameplayObjects(); }

// The checks go from the flow to its runner to the runner's role, as each needs the one before.
// The last one asks only whether a source of spawn points exists; whether it holds any points is
// settled in MovePlayers.
bool MapPlayerMover::CanMovePlayers() {
    FusionRoomFlow* flow = FusionRoomFlow::Instance();
    if (flow == nullptr) {
        Log::Error("FusionRoomFlow.Instance is missing.");
        return false;
    }
    net::NetworkRunner* runner = flow->Runner();
    if (runner == nullptr) {
        Log::Error("The network runner is missing; players cannot be moved.");
        return false;
    }
    if (!runner->IsServer()) {
        Log::Warning("Only the server/host should move players.");
        return false;
    }
    if (!mapPlayerSpawnPoints && MapsManager::Instance() == nullptr) {
        Log::Error("MapPlayerSpawnPoints is missing and no MapsManager is available.");
        return false;
    }
    return true;
}

// --- Entry points.

void MapPlayerMover::MoveSelectedPlayersToTheMap() {
    // The selection is replaced as a whole, so hunters of an earlier round do not carry over.
    // Without a selector the list stays empty and the players are handled as hiders.
    hunters.clear();
    huntersKnown = true;
    HuntersSelectorHandler* selector = Selector();
    if (selector)
        for (net::NetworkObject* o : selector->GetSelectedHunterNetworkObjectsHostOnly(Board())) hunters.emplace_back(o);
    const std::vector<net::NetworkObject*> players = GameplayPlayers();
    int alive = 0;
    for (net::NetworkObject* o : players)
        if (PlayerSpawner* p = SpawnerOf(o); p && p->NetworkedLifeState() == PlayerLifeState::Alive) ++alive;
    // Must follow the filling of hunters, which the markers are worked out from.
    RefreshSpectatingMarkers(players);
    // With 5 players alive and 2 hunters this shows 2 and 3. The clamp covers a selection larger
    // than the living count: 1 alive and 2 hunters gives 0 hiders, not -1.
    const int hunterCount = static_cast<int>(hunters.size());
    if (GameplayManager* gameplay = Gameplay())
        gameplay->ShowSelectedGameplayRoleCounts(hunterCount, std::max(0, alive - hunterCount));
    std::vector<net::NetworkObject*> hiders;
    for (net::NetworkObject* o : players)
        if (!Contains(hunters, o)) hiders.push_back(o);
    MoveOnlyThesePlayers(hiders, false);
}

void MapPlayerMover::MoveTheRestOfPlayers() {
    // huntersKnown tells a selection that was made, even an empty one, from none since the last
    // reset.
    if (!CanMovePlayers() || !huntersKnown) return;
    std::vector<net::NetworkObject*> list;
    // A hunter who has left since the selection reads as null here and is dropped.
    for (const auto& ref : hunters)
        if (ref) list.push_back(ref.Get());
    MovePlayers(list, true);
}

void MapPlayerMover::MoveAllPlayers() {
    if (CanMovePlayers()) MovePlayers(GameplayPlayers(), false);
}

void MapPlayerMover::MoveAllPlayersExcept(const std::vector<net::NetworkObject*>& except) {
    if (!CanMovePlayers()) return;
    std::vector<net::NetworkObject*> list;
    for (net::NetworkObject* o : GameplayPlayers())
        if (std::find(except.begin(), except.end(), o) == except.end()) list.push_back(o);
    MovePlayers(list, false);
}

void MapPlayerMover::MoveOnlyThesePlayers(const std::vector<net::NetworkObject*>& players, bool switchToHunter) {
    if (CanMovePlayers()) MovePlayers(players, switchToHunter);
}

void MapPlayerMover::MoveFirstPlayers(int count) {
    if (!CanMovePlayers() || count < 0) return;
    std::vector<net::NetworkObject*> list = GameplayPlayers();
    // Only ever shortens the list: 6 players with a count of 4 keeps the first 4, while a count of
    // 8 keeps all 6. Growing it would add null entries.
    if (static_cast<int>(list.size()) > count) list.resize(static_cast<std::size_t>(count));
    MovePlayers(list, false);
}

void MapPlayerMover::ResetRuntimeState() {
    // A move still waiting out its delay is stopped here, so its teleport does not happen after
    // the reset.
    StopAllCoroutines();
    hunters.clear();
    huntersKnown = false;
}

// Writes a value for each player that has a spawner, not just for hunters, so a marker left from
// an earlier selection is cleared. It is true only for a living, selected player in Infection
// mode.
void MapPlayerMover::RefreshSpectatingMarkers(const std::vector<net::NetworkObject*>& players) {
    WhiteBoardNetwork* board = Board();
    const bool infection = board && board->BoardGameplayMode() == GameplayMode::Infection;
    for (net::NetworkObject* o : players) {
        PlayerSpawner* p = SpawnerOf(o);
        if (p == nullptr) continue;
        const bool alive = p->NetworkedLifeState() == PlayerLifeState::Alive;
        p->TrySetCountsAsHunterForSpectating(alive && infection && Contains(hunters, o));
    }
}

// --- Moving a list.

void MapPlayerMover::MovePlayers(const std::vector<net::NetworkObject*>& players, bool switchToHunter) {
    if (players.empty()) return;
    std::vector<engine::Ref<engine::Transform>> points;
    // The points of the map now visible win; the assigned mapPlayerSpawnPoints serve only when
    // there is no such map or its list is empty.
    MapsManager* maps = MapsManager::Instance();
    MapPlayerSpawnPoints* mapPoints = maps ? maps->GetVisibleMapPlayerSpawnPoints() : nullptr;
    if (mapPoints && !mapPoints->PlayersPosition.empty()) points = mapPoints->PlayersPosition;
    else if (mapPlayerSpawnPoints && !mapPlayerSpawnPoints->PlayersPosition.empty())
        points = mapPlayerSpawnPoints->PlayersPosition;
    if (points.empty()) {
        Log::Error("No player positions assigned.");
        return;
    }
    std::vector<PendingPlayerMove> moves;
    for (net::NetworkObject* o : players) {
        if (o == nullptr) continue;
        // The upper bound is exclusive: 4 points give an index from 0 to 3. Draws are independent,
        // so two players can get the same point.
        const int index = world().random().Range(0, static_cast<int>(points.size()));
        engine::Transform* point = points[static_cast<std::size_t>(index)].Get();
        if (point == nullptr) {
            Log::Error(Format("Player position at index {0} is missing.", index));
            continue;
        }
        PlayerSpawner* p = SpawnerOf(o);
        if (p == nullptr) {
            Log::Error("Player " + o->name() + " is missing PlayerSpawner.");
            continue;
        }
        // Dead players are left out of the plan, so they get neither a transition nor a teleport.
        if (p->NetworkedLifeState() != PlayerLifeState::Alive) continue;
        moves.push_back(PendingPlayerMove{o, p, point, switchToHunter});
    }
    if (moves.empty()) return;
    GameplayManager* gameplay = Gameplay();
    // Without a gameplay manager there is no transition to play and no delay to read, so the
    // teleport happens right away.
    if (gameplay == nullptr) {
        TeleportPlanned(moves);
        return;
    }
    // The whole group enters the transition before the delay starts, so one shared wait covers
    // them all.
    for (const PendingPlayerMove& move : moves) {
        move.Spawner->TryBeginMapMoveTransitionLock();
        gameplay->StartMapMoveTransitionFor(move.Player.Get());
    }
    const float delay = gameplay->MapMoveTransitionPreTeleportDelay();
    if (delay > 0) StartCoroutine(MoveRoutine(std::move(moves), delay));
    else TeleportPlanned(moves);
}

// The plan is taken by value because the coroutine outlives MovePlayers; a reference to the
// caller's vector would dangle after the wait.
engine::Coroutine MapPlayerMover::MoveRoutine(std::vector<PendingPlayerMove> moves, float preTeleportDelay) {
    co_await engine::WaitForSecondsRealtime(preTeleportDelay);
    TeleportPlanned(moves);
}

void MapPlayerMover::TeleportPlanned(const std::vector<PendingPlayerMove>& moves) {
    GameplayManager* gameplay = Gameplay();
    bool hunterArrived = false;
    for (const PendingPlayerMove& move : moves) {
        PlayerSpawner* p = move.Spawner.Get();
        net::NetworkObject* object = move.Player.Get();
        engine::Transform* point = move.TargetPoint.Get();
        if (p == nullptr || object == nullptr || !p->IsNetworkObjectValid()) continue;  // left meanwhile
        bool moved = false;
        if (point != nullptr) {
            // With useSpawnPointRotation off, the player keeps the way it is facing and only its
            // position changes.
            const Quaternion rotation = useSpawnPointRotation ? point->rotation() : object->transform()->rotation();
            moved = p->TeleportCurrentControllerTo(point->position(), rotation);
        }
        if (moved) {
            Log::Info("Moved player " + p->PlayerName() + " to " + point->gameObject()->name());
            if (move.SwitchToHunterAfterMove) {
                // The spectating marker is cleared only after the hunter role is set. If setting
                // the role fails, the marker stays and the arrival is not announced by this
                // player.
                if (p->TrySetPlayerEnsemble(PlayerEnsemble::Hunter)) {
                    p->TrySetCountsAsHunterForSpectating(false);
                    hunterArrived = true;
                }
            } else {
                p->TrySetCountsAsHunterForSpectating(false);
                p->TrySetPlayerEnsemble(PlayerEnsemble::Hider);
            }
            p->TryForceMapMoveIdleState();
        }
        // The transition is ended for a failed teleport too, with no delay, so that the player is
        // not left in it. The role UI and the hide message are for players who did move.
        if (gameplay != nullptr) {
            if (moved) {
                gameplay->MakeHunterUiVisibleFor(object, move.SwitchToHunterAfterMove);
                gameplay->MakeHiderUiVisibleFor(object, !move.SwitchToHunterAfterMove);
                if (!move.SwitchToHunterAfterMove) ScheduleHideMessage(*gameplay, *object);
            }
            gameplay->EndMapMoveTransitionFor(object, moved ? gameplay->MapMoveTransitionEndDelay() : 0.0f);
        }
    }
    // Runs once per batch, after the loop, so three hunters landing together give the hiders one
    // warning and one change of music. The live role counts also start here, when the hunters'
    // roles are already set.
    if (hunterArrived && gameplay != nullptr) {
        gameplay->PlayMusicToRole(PlayerEnsemble::Hider, AudioManager::Musics::HideMusic, false);
        gameplay->ShowLocalizedMessageToRole(PlayerEnsemble::Hider, "Gameplay_HuntersComing");
        gameplay->PlaySoundToRole(PlayerEnsemble::Hider, AudioManager::UISounds::HuntersAreComing);
        gameplay->StartLiveGameplayRoleCounts();
    }
}

// A delayed call, not a routine: the lobby reset stops the mover's routines
// but lets this one run. Both ends are looked up again when it fires.
void MapPlayerMover::ScheduleHideMessage(GameplayManager& gameplay, net::NetworkObject& player) {
    engine::Ref<GameplayManager> g(&gameplay);
    engine::Ref<net::NetworkObject> p(&player);
    engine::DelayedCall(
        HideMessageDelaySeconds,
        [g, p] {
            if (!g || !p) return;
            g->ShowLocalizedMessageFor(p.Get(), "Gameplay_HideTime");
            g->PlayMusicFor(p.Get(), AudioManager::Musics::HideMusic, true);
        },
        true, engine::Ref<engine::Object>(this));
}

}  // namespace hs
