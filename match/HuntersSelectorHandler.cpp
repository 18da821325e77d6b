/*
 * Turns the zone list and the lobby's player objects into the match's hunters. A selection rescans
 * the zone, works out a target from the whiteboard's request and the lobby size, takes zone
 * entries in order, then fills the remaining places from shuffled lobby players. Off the host, the
 * zone queries and the selection return empty or false.
 */
#include "match/HuntersSelectorHandler.h"

#include <algorithm>
#include <cmath>

#include "match/GameplayManager.h"
#include "match/MatchPlayers.h"
#include "match/WhiteBoardNetwork.h"
#include "platform/core/Log.h"
#include "platform/engine/World.h"
#include "platform/net/NetworkRunner.h"
#include "player/PlayerSpawner.h"
#include "rooms/FusionRoomFlow.h"

namespace hs {

// The search goes up the parents and includes inactive objects. A null player gives null, so
// callers need to test only the result.
net::NetworkObject* HuntersSelectorHandler::ObjectOf(const PlayerSpawner* player) {
    return player ? player->gameObject()->GetComponentInParent<net::NetworkObject>(true) : nullptr;
}

bool HuntersSelectorHandler::IsHost() const {
    net::NetworkRunner* runner = Runner();
    return runner != nullptr && runner->IsServer();
}

int HuntersSelectorHandler::RandomRange(int minInclusive, int maxExclusive) {
    return engine::World::Current().random().Range(minInclusive, maxExclusive);
}

// One player is always kept back: 3 requested among 3 players gives 2, while 1 requested among 5
// gives 1. A lobby of one, or a request of zero or less, gives 0.
int HuntersSelectorHandler::CalculateTargetHunterCount(int requestedHunters, int lobbyPlayerCount) {
    if (lobbyPlayerCount < 2 || requestedHunters <= 0) return 0;
    return std::min(requestedHunters, lobbyPlayerCount - 1);
}

std::vector<PlayerSpawner*> HuntersSelectorHandler::GetPlayersInsideHostOnly() const {
    std::vector<PlayerSpawner*> out;
    if (!IsHost()) return out;
    for (const Entry& e : playersInside)
        if (e.player) out.push_back(e.player.Get());
    return out;
}

bool HuntersSelectorHandler::IsPlayerInsideHostOnly(const PlayerSpawner* player) const {
    if (!IsHost() || player == nullptr) return false;
    return std::any_of(playersInside.begin(), playersInside.end(),
                       [&](const Entry& e) { return e.player.Get() == player; });
}

// Resetting huntersPicked too lets the next host tick scan again, even during a match.
void HuntersSelectorHandler::ClearPlayersInsideHostOnly() {
    playersInside.clear();
    playersInsideById.clear();
    detectedThisTick.clear();
    huntersPicked = false;
}

// Once a match's hunters are picked, nothing reads the zone until the
// room is back in the lobby, where the list starts afresh: the scans wait
// until then, and the list stays as it was at the pick.
void HuntersSelectorHandler::FixedUpdateNetwork() {
    if (!IsHost()) return;
    if (!InMatch()) huntersPicked = false;
    else if (huntersPicked) return;
    ScanZoneHostOnly();
}

bool HuntersSelectorHandler::InMatch() {
    const GameplayManager* gameplay = MatchPlayers::FindCached(world(), gameplayManager);
    // With no gameplay manager this counts as not being in a match, so the tick scans go on.
    return gameplay != nullptr && gameplay->CurrentGameState() != GameState::Lobby;
}

std::vector<PlayerSpawner*> HuntersSelectorHandler::GetSelectedHuntersHostOnly(WhiteBoardNetwork* board) {
    std::vector<PlayerSpawner*> selected;
    if (!IsHost()) return selected;
    if (board == nullptr) {
        Log::Error("WhiteBoardNetwork is missing.");
        return selected;
    }
    FusionRoomFlow* flow = FusionRoomFlow::Instance();
    if (flow == nullptr) {
        Log::Error("FusionRoomFlow.Instance is missing.");
        return selected;
    }
    // This scan runs even after huntersPicked has stopped the tick scans, so a repeated selection
    // uses the zone as it stands now.
    ScanZoneHostOnly();
    // Set before the target is known, so a match selection that yields nobody still stops the tick
    // scans. A selection made in the lobby leaves them running.
    huntersPicked = InMatch();
    const std::vector<net::NetworkObject*> lobby = flow->GetSpawnedGameplayPlayerObjects();
    const int target = CalculateTargetHunterCount(board->BoardNumberOfHunters(), static_cast<int>(lobby.size()));
    if (target <= 0) return selected;

    std::set<net::NetworkId> lobbyIds;
    std::vector<PlayerSpawner*> candidates;
    for (net::NetworkObject* object : lobby) {
        if (object == nullptr) continue;
        lobbyIds.insert(object->Id());
        if (PlayerSpawner* p = object->GetComponentInChildren<PlayerSpawner>(true)) candidates.push_back(p);
    }
    std::set<net::NetworkId> picked;
    // Both passes go through this filter: it refuses players whose object is not in the lobby and
    // ids already picked. Volunteers can therefore appear again among the candidates without
    // taking two places.
    auto add = [&](PlayerSpawner* player) {
        net::NetworkObject* object = ObjectOf(player);
        if (object == nullptr || !lobbyIds.count(object->Id()) || picked.count(object->Id())) return;
        picked.insert(object->Id());
        selected.push_back(player);
    };
    for (const Entry& e : playersInside) {
        if (static_cast<int>(selected.size()) >= target) break;
        add(e.player.Get());
    }
    // With a target of 3 and one volunteer, the volunteer stays first and two shuffled candidates
    // follow.
    if (static_cast<int>(selected.size()) < target) {
        ShuffleList(candidates);
        for (PlayerSpawner* p : candidates) {
            if (static_cast<int>(selected.size()) >= target) break;
            add(p);
        }
    }
    return selected;
}

// Makes a full new selection, scan and random draw included, so its result can differ from an
// earlier GetSelectedHuntersHostOnly call.
std::vector<net::NetworkObject*> HuntersSelectorHandler::GetSelectedHunterNetworkObjectsHostOnly(
    WhiteBoardNetwork* board) {
    std::vector<net::NetworkObject*> out;
    for (PlayerSpawner* p : GetSelectedHuntersHostOnly(board))
        if (net::NetworkObject* object = ObjectOf(p)) out.push_back(object);
    return out;
}

}  // namespace hs
