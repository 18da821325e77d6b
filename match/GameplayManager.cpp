/*
 * Keeps the match state on the host and plays the matching presentation on the peers. In each
 * network tick the host recounts players and announces arrivals, and changes to the networked
 * state repaint the indicators. Three transitions move the room between lobby, running and ended,
 * and write both the room session, through FusionRoomFlow, and the networked state. A map move is
 * a start and an end on the owner's peer, tied together by a sequence number so that a late end
 * cannot touch a newer flight. Leaving tells the other peers first and then loads the main menu.
 */
#include "match/GameplayManager.h"

#include <algorithm>

#include "foundation/AppsFlyerEvents.h"
#include "foundation/AudioManager.h"
#include "foundation/GameText.h"
#include "foundation/SceneLoader.h"
#include "foundation/ToastManager.h"
#include "match/GameResultManager.h"
#include "match/GameSettingsHandler.h"
#include "match/RoomGuardHandler.h"
#include "player/InputManager.h"
#include "player/TransitionManager.h"
#include "platform/ui/RichText.h"
#include "match/HuntersSelectorHandler.h"
#include "match/MapPlayerMover.h"
#include "match/MapsManager.h"
#include "match/MatchPlayers.h"
#include "match/TimerManager.h"
#include "match/WhiteBoardNetwork.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/net/NetworkRunner.h"
#include "player/PlayerSpawner.h"
#include "rooms/FusionRoomFlow.h"

namespace hs {

namespace {
PlayerSpawner* SpawnerOf(net::NetworkObject* object) { return MatchPlayers::SpawnerOf(object); }
std::vector<net::NetworkObject*> GameplayPlayers() { return MatchPlayers::GameplayObjects(); }
}  // namespace

template <class T>
T* GameplayManager::Find(engine::Ref<T>& field) {
    return MatchPlayers::FindCached(world(), field);
}

void GameplayManager::Awake() {
    // These callbacks repaint the indicators on peers that receive a change instead of writing it.
    // A field that RefreshIndicators starts to read needs a callback here as well.
    OnChanged(&GameplayManagerState::NetworkPlayersCount, [this] { RefreshIndicators(); });
    OnChanged(&GameplayManagerState::AreGameplayRoleCountsVisible, [this] { RefreshIndicators(); });
    OnChanged(&GameplayManagerState::AreLiveGameplayRoleCountsEnabled, [this] { RefreshIndicators(); });
    OnChanged(&GameplayManagerState::NetworkHuntersCount, [this] { RefreshIndicators(); });
    OnChanged(&GameplayManagerState::NetworkHidersCount, [this] { RefreshIndicators(); });
}

int GameplayManager::CurrentPlayersCount() const {
    // Adds up the two role counts, not NetworkPlayersCount, so it gives 0 in the lobby, where
    // SetLobbyState has cleared them, and also before the object is spawned.
    return IsSpawned() ? Net().NetworkHuntersCount + Net().NetworkHidersCount : 0;
}

GameplayMode GameplayManager::CurrentGameplayMode() {
    WhiteBoardNetwork* board = Find(whiteBoardNetwork);
    // Without a white board the match counts as Basic, so infection rules apply only when a board
    // says so.
    return board ? board->BoardGameplayMode() : GameplayMode::Basic;
}

bool GameplayManager::IsLocalSpectatorSession() {
    FusionRoomFlow* flow = FusionRoomFlow::Instance();
    return flow && flow->Players() && flow->Players()->IsLocalSpectatorOnly();
}

// --- Life cycle and tick.

void GameplayManager::Spawned() {
    RefreshIndicators();
    // Peers without state authority only draw what they received; the initial lobby state is
    // written once, by the authority.
    if (!HasStateAuthority()) return;
    SetLobbyState();
    RecountPlayers();
    if (FusionRoomFlow* flow = FusionRoomFlow::Instance()) flow->SetCurrentRoomGameState(GameState::Lobby);
}

void GameplayManager::FixedUpdateNetwork() {
    if (!IsHost()) return;
    // One player list serves the three steps below, so they work on the same players and the
    // objects are collected once per tick.
    const PlayerObjects players = GameplayPlayers();
    RecountPlayers(players);
    // Skipped while the counts are fixed, since a recount would overwrite the numbers set by
    // ShowSelectedGameplayRoleCounts.
    if (Net().AreLiveGameplayRoleCountsEnabled) RecountRoles(players);
    AnnounceJoinedPlayers(players);
}

void GameplayManager::SetLobbyState() {
    auto& s = NetWrite();
    s.CurrentGameState = GameState::Lobby;
    s.AreGameplayRoleCountsVisible = false;
    s.AreLiveGameplayRoleCountsEnabled = false;
    s.NetworkHuntersCount = 0;
    s.NetworkHidersCount = 0;
}

void GameplayManager::RecountPlayers() { RecountPlayers(GameplayPlayers()); }

void GameplayManager::RecountPlayers(const PlayerObjects& players) {
    int alive = 0;
    for (net::NetworkObject* object : players)
        if (PlayerSpawner* p = SpawnerOf(object); p && p->NetworkedLifeState() == PlayerLifeState::Alive) ++alive;
    // The networked value is written only when it differs, so an unchanged tick neither writes
    // state nor repaints. A disconnected player whose place is kept still counts here if Alive,
    // unlike in RecountRoles.
    if (alive != Net().NetworkPlayersCount) {
        NetWrite().NetworkPlayersCount = alive;
        RefreshIndicators();
    }
}

void GameplayManager::RecountRoles() { RecountRoles(GameplayPlayers()); }

void GameplayManager::RecountRoles(const PlayerObjects& players) {
    int hunters = 0, hiders = 0;
    for (net::NetworkObject* object : players) {
        PlayerSpawner* p = SpawnerOf(object);
        // Disconnected players awaiting reconnect and players not Alive belong to neither side. Of
        // the rest, whoever is not a Hunter is counted as a hider.
        if (!p || p->IsDisconnectedForReconnect() || p->NetworkedLifeState() != PlayerLifeState::Alive) continue;
        (p->NetworkedPlayerState() == PlayerEnsemble::Hunter ? hunters : hiders) += 1;
    }
    SetRoleCounts(hunters, hiders);
}

void GameplayManager::SetRoleCounts(int hunters, int hiders) {
    hunters = std::max(0, hunters);
    hiders = std::max(0, hiders);
    // Compared before the write below; afterwards the values would be equal and the repaint would
    // be skipped.
    const bool changed = Net().NetworkHuntersCount != hunters || Net().NetworkHidersCount != hiders;
    auto& s = NetWrite();
    s.NetworkHuntersCount = hunters;
    s.NetworkHidersCount = hiders;
    if (changed) RefreshIndicators();
}

void GameplayManager::ShowSelectedGameplayRoleCounts(int hunters, int hiders) {
    if (!IsHost()) return;
    auto& s = NetWrite();
    s.AreGameplayRoleCountsVisible = true;
    // Live counting goes off so that the next tick does not replace the given numbers with a
    // recount.
    s.AreLiveGameplayRoleCountsEnabled = false;
    SetRoleCounts(hunters, hiders);
    // SetRoleCounts repaints only when a number changed. If the numbers are the same but the
    // counts have just become visible, this call is what switches the display.
    RefreshIndicators();
}

void GameplayManager::StartLiveGameplayRoleCounts() {
    if (!IsHost()) return;
    auto& s = NetWrite();
    s.AreGameplayRoleCountsVisible = true;
    s.AreLiveGameplayRoleCountsEnabled = true;
    // Counts at once, so the display does not show the previous numbers until the next tick.
    RecountRoles();
    RefreshIndicators();
}

void GameplayManager::ShowCount(const std::vector<engine::Ref<engine::GameObject>>& list, int n) {
    // With n = 3 and five indicators, 0 to 2 are on and 3 and 4 are off. An n above the list size
    // turns the whole list on.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (engine::GameObject* o = list[i].Get()) o->SetActive(static_cast<int>(i) < n);
}

void GameplayManager::SetAll(const std::vector<engine::Ref<engine::GameObject>>& list, bool active) {
    for (const auto& ref : list)
        if (engine::GameObject* o = ref.Get()) o->SetActive(active);
}

void GameplayManager::RefreshIndicators() {
    if (!IsSpawned()) return;
    const auto& s = Net();
    if (s.AreGameplayRoleCountsVisible) {
        ShowCount(playersHidersCountIndicators, s.NetworkHidersCount);
        ShowCount(playersHuntersCountIndicators, s.NetworkHuntersCount);
    } else {
        // Until role counts are visible, the alive players appear together in the hiders' row and
        // the hunters' row stays empty, so the display does not tell the roles apart.
        ShowCount(playersHidersCountIndicators, s.NetworkPlayersCount);
        ShowCount(playersHuntersCountIndicators, 0);
    }
}

void GameplayManager::AnnounceJoinedPlayers(const PlayerObjects& players) {
    std::vector<net::PlayerRef>& present = presentPlayerRefs;
    // A member is reused instead of a local vector, so this per-tick work keeps its storage
    // between calls.
    present.clear();
    for (net::NetworkObject* o : players)
        if (o) present.push_back(o->InputAuthority());
    // The sort makes the comparison with the last announced set independent of player order, and
    // the binary search below depends on it.
    std::sort(present.begin(), present.end());
    // The same players as when every one of them was announced: nothing to do.
    if (allPresentAnnounced && present == announcedPresence) return;
    // Refs that are gone are forgotten, so a player who returns under the same ref is announced
    // again.
    std::erase_if(announcedJoinedPlayers,
                  [&](net::PlayerRef ref) { return !std::binary_search(present.begin(), present.end(), ref); });
    for (net::NetworkObject* object : players) {
        // An announced player has nothing more to look at.
        const net::PlayerRef ref = object ? object->InputAuthority() : net::PlayerRef::None();
        if (ref.IsNone() || announcedJoinedPlayers.count(ref)) continue;
        PlayerSpawner* p = object->GetComponent<PlayerSpawner>();
        if (!p || p->IsDisconnectedForReconnect()) continue;
        // The host and players not Alive are marked without a message. They are then settled: a
        // spectator who later becomes Alive is not announced while present.
        if (p->NetworkedLifeState() != PlayerLifeState::Alive || p->IsHostPlayer()) {
            announcedJoinedPlayers.insert(ref);
            continue;
        }
        // Until its owner's name request has arrived a player carries a
        // placeholder, which is not worth announcing: it is tried again.
        const std::string name = p->PlayerName();
        if (Text::IsNullOrWhiteSpace(name) || Text::IsNullOrWhiteSpace(p->RequestedPlayerName())) continue;
        announcedJoinedPlayers.insert(ref);
        RPC_PlayerJoinedRoom(net::NetworkString<32>(name));
    }
    // A player skipped for a missing name or a disconnect keeps this false, so the next tick scans
    // again even though the same players are present. A None ref counts as done, otherwise it
    // would hold the scan open.
    allPresentAnnounced = std::all_of(present.begin(), present.end(), [&](net::PlayerRef ref) {
        return ref.IsNone() || announcedJoinedPlayers.count(ref) > 0;
    });
    announcedPresence.assign(present.begin(), present.end());
}

void GameplayManager::OnPlayerJoinedRoom(const std::string& name) {
    // The joined name is written by a player, so its markup is escaped before it goes into the
    // toast.
    if (ToastManager* toasts = ToastManager::Instance()) toasts->ShowGameplayToast(GameText::Get("Gameplay_PlayerJoined", ui::RichText::Escape(name)));
}

// --- Transitions.

// The session is written before reconnects close, so that a refused write
// leaves the room as it was: reconnects open, every kept place still kept.
bool GameplayManager::TrySetGameInProgress() {
    if (!IsHost()) return false;
    // A repeated call reports success without writing the session again or sending a second
    // match-started message.
    if (Net().CurrentGameState == GameState::GameInProgress) return true;
    FusionRoomFlow* flow = FusionRoomFlow::Instance();
    if (flow == nullptr) return false;
    if (!flow->SetCurrentRoomGameState(GameState::GameInProgress)) return false;
    flow->ClosePlayerReconnectsForGameStart();
    NetWrite().CurrentGameState = GameState::GameInProgress;
    WhiteBoardNetwork* board = Find(whiteBoardNetwork);
    // Sent after the state has changed, so the start is tracked only for a match that really
    // began. Without a board the map name is empty.
    RPC_TrackMatchStarted(net::NetworkString<32>(board ? board->BoardMap() : ""), CurrentGameplayMode(),
                          Net().NetworkPlayersCount);
    return true;
}

void GameplayManager::OnTrackMatchStarted(const std::string& map, GameplayMode mode, int count) {
    // A peer that only watches does not report a match of its own.
    if (IsLocalSpectatorSession()) return;
    AppsFlyerEvents::MatchStarted(map, Text::ToLower(ToString(mode)), count);
}

bool GameplayManager::TrySetGameEnded() {
    if (!IsHost()) return false;
    if (Net().CurrentGameState == GameState::GameEnded) return true;
    FusionRoomFlow* flow = FusionRoomFlow::Instance();
    bool written = false;
    if (flow == nullptr) {
        Log::Warning("GameplayManager could not update the room session state because FusionRoomFlow is missing.");
    } else {
        written = flow->SetCurrentRoomGameState(GameState::GameEnded);
    }
    // Unlike the start, the end takes effect even when the session could not be written: the match
    // is over either way, and the return value passes on the result of that write.
    NetWrite().CurrentGameState = GameState::GameEnded;
    return written;
}

bool GameplayManager::TryResetRoomToLobby() {
    if (!IsHost()) return false;
    FusionRoomFlow* flow = FusionRoomFlow::Instance();
    if (flow == nullptr) {
        Log::Warning("GameplayManager could not reset to lobby because FusionRoomFlow is missing.");
        return false;
    }
    // The session write comes before the resets, so a refusal returns with the match state
    // untouched.
    if (!flow->SetCurrentRoomGameState(GameState::Lobby)) {
        Log::Warning("GameplayManager could not update the room session state back to Lobby.");
        return false;
    }
    SetLobbyState();
    // Forgets the ticks of the last shots, so no cooldown carries over into the next match.
    lastHunterShotTimes.clear();
    isLeavingRoom = false;
    cachedLocalPlayer.Reset();

    if (GameSettingsHandler* panel = gameSettingsHandler.Get()) panel->ResetForLobby();
    if (TimerManager* timers = Find(timerManager)) timers->StopCurrentTimer();
    if (GameResultManager* result = Find(gameResultManager)) result->TryResetForLobby();
    if (MapPlayerMover* mover = Find(mapPlayerMover)) mover->ResetRuntimeState();
    if (HuntersSelectorHandler* selector = Find(huntersSelectorHandler)) selector->ClearPlayersInsideHostOnly();
    if (MapsManager* maps = MapsManager::Instance()) maps->ResetForLobby();

    flow->ResetGameplayPlayersToLobby();
    flow->ScheduleLateJoinSpectatorCleanup();
    // Recounted after the players have been reset, so the count reads their lobby state instead of
    // the one the match left behind.
    RecountPlayers();
    RefreshIndicators();
    // Sent last: the peers drop their flights on this message without asking for their locks to be
    // released, relying on the host's reset having done that.
    RPC_ApplyLobbyResetPresentation();
    return true;
}

void GameplayManager::ApplyLobbyResetPresentation() {
    if (GameSettingsHandler* panel = gameSettingsHandler.Get()) panel->ResetForLobby();
    // A spectator leaves at the end of the match instead.
    if (RoomGuardHandler* prompt = roomGuardHandler.Get(); prompt && !IsLocalSpectatorSession())
        prompt->ShowPostGameStayPrompt();
    if (AudioManager* audio = AudioManager::Instance()) audio->StopMusic();
    if (GameplayButtonsUI* buttons = Find(gameplayButtonsUI)) buttons->ResetForLobby();
    if (FusionRoomFlow* flow = FusionRoomFlow::Instance()) flow->HideLoading(0);
    EndLocalMapMoveTransitionForLobby();
    SetAll(hunterUi, false);
    SetAll(hiderUi, true);
    if (lobbyUi) lobbyUi->SetActive(true);
    if (gameplayUiSafePanel) gameplayUiSafePanel->SetActive(true);
    // The lobby lists come after the role and panel switches, so they decide for an object that
    // appears in both. Within the pair the visible list runs last and wins.
    SetAll(UiThatShouldBeHiddenInLobby, false);
    SetAll(UiThatShouldBeVisibleInLobby, true);
    // Raised at the end, so listeners find the interface already in its lobby state.
    OnReturnToLobby.Invoke();
}

// --- Role interface.

void GameplayManager::MakeHunterUiVisibleFor(net::NetworkObject* player, bool show) {
    if (IsHost() && player) RPC_MakeHunterUiVisible(player->InputAuthority(), show);
}

void GameplayManager::MakeHiderUiVisibleFor(net::NetworkObject* player, bool show) {
    if (IsHost() && player) RPC_MakeHiderUiVisiable(player->InputAuthority(), show);
}

void GameplayManager::OnMakeHiderUiVisible(bool show) {
    SetAll(hiderUi, show);
    const int count = CurrentPlayersCount();
    // Spectating needs someone else to watch: with a count of 1 the button is hidden, with 2 it
    // appears. The count is the sum of the role counts.
    if (spectateModeButton) spectateModeButton->SetActive(count > 1);
    Log::Info(Format("players count: {0}", count));
}

// --- Map-move presentation: the host's two messages; the owner's peer
// plays the flight, swaps the look and ends its lock.

void GameplayManager::StartMapMoveTransitionFor(net::NetworkObject* player) {
    if (IsHost() && player) RPC_StartMapMoveTransition(player->InputAuthority());
}

void GameplayManager::EndMapMoveTransitionFor(net::NetworkObject* player, float delaySeconds) {
    // Negative delays become 0 before sending; the upper limit is applied by
    // EndLocalMapMoveTransition on the receiving peer.
    if (IsHost() && player) RPC_EndMapMoveTransition(player->InputAuthority(), std::max(0.0f, delaySeconds));
}

void GameplayManager::SetGameCanvasVisible(bool visible) {
    // The groups are hidden through their alpha, and their objects stay active. Interaction and
    // raycasts go off too, because a transparent group would otherwise still catch clicks.
    for (ui::CanvasGroup* group : {GameCanvaGroup.Get(), UsernamesCanvaGroup.Get()}) {
        if (!group) continue;
        group->SetAlpha(visible ? 1.0f : 0.0f);
        group->SetInteractable(visible);
        group->SetBlocksRaycasts(visible);
    }
}

void GameplayManager::SetVolumeProfile(const std::shared_ptr<render::VolumeProfile>& profile) {
    if (render::Volume* v = volume.Get()) v->SetProfile(profile);
}

TransitionManager* GameplayManager::MyTransitionManager() const {
    PlayerSpawner* me = GetMyPlayer();
    return me ? me->GetTransitionManager() : nullptr;
}

void GameplayManager::StartLocalMapMoveTransition() {
    // Gives this flight its own number. If flight 1 is still landing when flight 2 starts, the
    // restore of flight 1 compares 1 with 2 and leaves the screen alone.
    ++mapMoveTransitionSequence;
    mapMoveTransitionActive = true;
    SetVolumeProfile(transitionVolumeProfile);
    if (InputManager* input = InputManager::Instance()) input->ForceIdleGameplayInput();
    SetGameCanvasVisible(false);
    // A delayed end of the previous flight must not fire now: FinishLocalMapMoveTransition sets
    // the game's volume profile before the sequence is compared, which would change the look in
    // mid-flight.
    if (mapMoveTransitionEndCoroutine.IsRunning()) StopCoroutine(mapMoveTransitionEndCoroutine);
    if (TransitionManager* flight = MyTransitionManager()) flight->StartTransition();
}

void GameplayManager::EndLocalMapMoveTransition(float delaySeconds) {
    // No flight to end: one the lobby reset already ended, or none begun.
    if (!mapMoveTransitionActive) return;
    const int sequence = mapMoveTransitionSequence;
    // A newer end replaces one that is still waiting, so the latest delay counts.
    if (mapMoveTransitionEndCoroutine.IsRunning()) StopCoroutine(mapMoveTransitionEndCoroutine);
    // A delay from the wire that is not a number ends at once.
    if (!(delaySeconds > 0)) {
        FinishLocalMapMoveTransition(sequence);
        return;
    }
    // The wait is capped at ten seconds, so a received 30 becomes 10 and the canvas is not kept
    // hidden longer by the delay.
    mapMoveTransitionEndCoroutine = StartCoroutine(EndMapMoveTransitionAfter(std::min(delaySeconds, 10.0f), sequence));
}

engine::Coroutine GameplayManager::EndMapMoveTransitionAfter(float delaySeconds, int sequence) {
    // Waits in real time, so a changed or stopped time scale does not stretch the transition.
    co_await engine::WaitForSecondsRealtime(delaySeconds);
    FinishLocalMapMoveTransition(sequence);
}

void GameplayManager::FinishLocalMapMoveTransition(int sequence) {
    SetVolumeProfile(gameVolumeProfile);
    // The callback may run later, when the flight has landed. It holds a Ref instead of the bare
    // pointer so that it can notice that the manager is gone.
    engine::Ref<GameplayManager> self(this);
    auto restore = [self, sequence] {
        // A newer start voids this end.
        if (!self || sequence != self->mapMoveTransitionSequence) return;
        self->ShowGameAfterMapMoveTransition();
        // The lock is given up only after the game is visible again, so the player does not move
        // behind a hidden canvas.
        if (PlayerSpawner* me = self->GetMyPlayer()) me->RequestEndMapMoveTransitionLock();
    };
    // Without a flight to wait for, the restore runs at once; otherwise the canvas would stay
    // hidden.
    if (TransitionManager* flight = MyTransitionManager()) flight->EndTransition(restore);
    else restore();
}

void GameplayManager::ShowGameAfterMapMoveTransition() {
    mapMoveTransitionActive = false;
    SetGameCanvasVisible(true);
    if (InputManager* input = InputManager::Instance()) input->ForceIdleGameplayInput();
}

// The room went back to the lobby under a flight: it lands there and then,
// and whatever of it was still to come (its delayed end, the landing's
// restore) is void. The host's reset has already released every lock.
void GameplayManager::EndLocalMapMoveTransitionForLobby() {
    // Stopped before the check for an active flight, so no waiting end survives the return to the
    // lobby.
    if (mapMoveTransitionEndCoroutine.IsRunning()) StopCoroutine(mapMoveTransitionEndCoroutine);
    if (!mapMoveTransitionActive) return;
    // Makes the number held by a landing already under way stale, so its restore does nothing and
    // asks for no lock release.
    ++mapMoveTransitionSequence;
    SetVolumeProfile(gameVolumeProfile);
    if (TransitionManager* flight = MyTransitionManager()) flight->Land();
    ShowGameAfterMapMoveTransition();
}

// --- Leaving.

PlayerSpawner* GameplayManager::GetMyPlayer() const {
    net::NetworkRunner* runner = Runner();
    net::NetworkObject* object = nullptr;
    // The runner's own player object is preferred; the room flow's is the fallback when there is
    // no runner or it has no object for the local player.
    if (runner == nullptr || !runner->TryGetPlayerObject(runner->LocalPlayer(), object) || object == nullptr) {
        FusionRoomFlow* flow = FusionRoomFlow::Instance();
        object = flow ? flow->MyPlayer() : nullptr;
    }
    return SpawnerOf(object);
}

std::string GameplayManager::NameOf(PlayerSpawner* spawner) {
    std::string name = spawner ? spawner->PlayerName() : "";
    if (Text::IsNullOrWhiteSpace(name)) name = FallbackPlayerName;
    return Text::Trim(name);
}

std::string GameplayManager::LocalNameForMessages() const {
    // The saved name is the starting value, the spawned player's name replaces it when not blank,
    // and the fallback covers the case where both are blank.
    std::string name = world().playerPrefs().GetString("UserName");
    if (PlayerSpawner* me = GetMyPlayer(); me && !Text::IsNullOrWhiteSpace(me->PlayerName())) name = me->PlayerName();
    if (Text::IsNullOrWhiteSpace(name)) name = FallbackPlayerName;
    return net::NetworkString<GameplayToastNameMaxLength>(Text::Trim(name)).Value();
}

void GameplayManager::LeaveRoomAndLoadMainMenu() {
    // A second call while leaving is ignored, so the message and the menu load are not started
    // twice. TryResetRoomToLobby clears the flag.
    if (isLeavingRoom) return;
    isLeavingRoom = true;
    if (AudioManager* audio = AudioManager::Instance()) audio->StopMusic();
    FusionRoomFlow* flow = FusionRoomFlow::Instance();
    net::NetworkRunner* runner = flow ? flow->Runner() : nullptr;
    if (flow && runner) {
        // The message goes out before the delayed return to the menu, while the runner is still
        // there to carry it. The server ends the room for everyone; a client merely asks to be
        // marked as leaving.
        if (runner->IsServer()) RPC_HostLeftRoom();
        else RPC_RequestLeaveRoom(runner->LocalPlayer(), net::NetworkString<32>(LocalNameForMessages()));
        flow->ReturnToMainMenuWithLoading(ReturnToMainMenuDelay);
        return;
    }
    // Without a room flow or runner there is nobody to tell, so the menu is loaded directly.
    if (SceneLoader* loader = SceneLoader::Instance()) loader->LoadMainMenu();
}

// Only the host may send it (the message's source rule): the room ends with
// the host-left text and the main menu.
void GameplayManager::OnHostLeftRoom() {
    // The host is the sender and is already on its way out through LeaveRoomAndLoadMainMenu.
    if (IsHost()) return;
    if (FusionRoomFlow* flow = FusionRoomFlow::Instance()) flow->HandleHostLeftRoomMessage("RPC_HostLeftRoom");
}

void GameplayManager::OnRequestLeaveRoom(const net::RpcInfo& info) {
    // The leaving player is taken from the message's source and the name from the host's own
    // objects, so a client can report only its own departure.
    if (!IsHost() || info.Source.IsNone()) return;
    FusionRoomFlow* flow = FusionRoomFlow::Instance();
    if (flow == nullptr) return;
    net::NetworkObject* object = nullptr;
    flow->TryGetPlayerObject(info.Source, object);
    // Marked before the others are told, so the host already knows the departure as intended when
    // the toast message goes out.
    flow->MarkPlayerIntentionalLeave(info.Source);
    RPC_PlayerLeftRoom(info.Source, net::NetworkString<32>(NameOf(SpawnerOf(object))));
}

void GameplayManager::OnPlayerLeftRoom(net::PlayerRef player, const std::string& name) {
    net::NetworkRunner* runner = Runner();
    // The player who is leaving gets no toast about itself.
    if (runner && runner->LocalPlayer() == player) return;
    if (ToastManager* toasts = ToastManager::Instance()) toasts->ShowGameplayToast(GameText::Get("Gameplay_PlayerLeft", ui::RichText::Escape(name)));
}

}  // namespace hs
