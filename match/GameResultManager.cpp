/*
 * Decides a round on the host and carries the outcome to every peer. The host reaches a result by
 * counting alive hiders, either on a network tick or when the search time ends, writes it to the
 * networked state and sends it by RPC. A hunters' win waits out a delay, and a hiders' win goes
 * through a reveal, before BroadcastReturnToLobby sends the second RPC. Each peer reacts in
 * OnRoundResult and OnReturnToLobby, where local flags stop repeats. TryResetForLobby must run
 * before another round can be monitored or decided.
 */
#include "match/GameResultManager.h"

#include "foundation/AppsFlyerEvents.h"
#include "foundation/SceneLoader.h"
#include "match/GameplayManager.h"
#include "match/LateJoinSpectatorController.h"
#include "match/MatchPlayers.h"
#include "match/TimerManager.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "player/PlayerSpawner.h"
#include "rooms/FusionRoomFlow.h"
#include "services/AdsController.h"
#include "services/ReviewHandler.h"

namespace hs {

namespace {
PlayerSpawner* SpawnerOf(net::NetworkObject* object) { return MatchPlayers::SpawnerOf(object); }
}  // namespace

GameplayManager* GameResultManager::Gameplay() { return MatchPlayers::FindCached(world(), gameplayManager); }
TimerManager* GameResultManager::Timers() { return MatchPlayers::FindCached(world(), timerManager); }

// Empty and zero mean different things: zero hands the round to the hunters, while empty says the
// players could not be counted and the callers decide nothing.
std::optional<int> GameResultManager::CountRemainingAliveHiders() const {
    FusionRoomFlow* flow = FusionRoomFlow::Instance();
    if (flow == nullptr) {
        Log::Warning("GameResultManager cannot evaluate round result because FusionRoomFlow is missing.");
        return std::nullopt;
    }
    int count = 0;
    for (net::NetworkObject* object : flow->GetSpawnedGameplayPlayerObjects()) {
        PlayerSpawner* p = SpawnerOf(object);
        if (p && p->NetworkedLifeState() == PlayerLifeState::Alive && p->NetworkedPlayerState() == PlayerEnsemble::Hider)
            ++count;
    }
    return count;
}

void GameResultManager::EvaluateHunterWinCondition() {
    // IsHost comes first because it also checks that the object is spawned, before any networked
    // state is read.
    if (!IsHost() || !Net().IsMonitoringRound || Net().CurrentRoundResult != GameplayRoundResult::None) return;
    const std::optional<int> hiders = CountRemainingAliveHiders();
    if (hiders && *hiders <= 0) EndRound(GameplayRoundResult::HuntersWin);
}

void GameResultManager::StartMonitoringRound() {
    if (!IsHost() || Net().CurrentRoundResult != GameplayRoundResult::None) return;
    NetWrite().IsMonitoringRound = true;
    // Checked at once, so a round that begins without an alive hider ends here.
    EvaluateHunterWinCondition();
}

// The first result stands: once one is stored, later calls return. Both callers pass HuntersWin;
// the hiders' win is handled in HandleSearchTimerFinished because a reveal comes between its
// result and the return.
void GameResultManager::EndRound(GameplayRoundResult result) {
    if (!IsHost() || result == GameplayRoundResult::None || Net().CurrentRoundResult != GameplayRoundResult::None)
        return;
    auto& s = NetWrite();
    s.IsMonitoringRound = false;
    s.CurrentRoundResult = result;
    // The search timer is stopped so that it does not run out after the round is already decided.
    if (TimerManager* timers = Timers()) timers->StopCurrentTimer();
    if (GameplayManager* gameplay = Gameplay()) gameplay->TrySetGameEnded();
    RPC_RoundResult(result);
    if (result == GameplayRoundResult::HuntersWin) ScheduleReturnToLobbyAfterDelay(HunterWinLobbyResetDelay);
}

// Serves the end of the search and the end of the reveal. The reveal flag tells them apart: the
// first call with hiders left starts the reveal, the next one finishes it.
void GameResultManager::HandleSearchTimerFinished() {
    if (!IsHost()) return;
    if (Net().IsRevealOtherHidersActive) {
        FinishRevealOtherHiders();
        return;
    }
    if (Net().CurrentRoundResult != GameplayRoundResult::None) return;
    const std::optional<int> hiders = CountRemainingAliveHiders();
    // Without a count neither side is declared the winner.
    if (!hiders) return;
    if (*hiders <= 0) {
        EndRound(GameplayRoundResult::HuntersWin);
        return;
    }
    auto& s = NetWrite();
    s.IsMonitoringRound = false;
    s.CurrentRoundResult = GameplayRoundResult::HidersWin;
    s.IsRevealOtherHidersActive = true;
    if (GameplayManager* gameplay = Gameplay()) gameplay->TrySetGameEnded();
    // Freezes only the hiders still alive; hunters and dead players are left as they are.
    SetRevealFrozenOnGameplayPlayers(true, true);
    RPC_RoundResult(GameplayRoundResult::HidersWin);
    TimerManager* timers = Timers();
    // Without a reveal timer nothing would call back to end the reveal, so it is finished
    // immediately.
    if (timers && timers->HasTimer(RevealOtherHidersTimerId)) timers->StartTimerById(RevealOtherHidersTimerId);
    else FinishRevealOtherHiders();
}

void GameResultManager::SetRevealFrozenOnGameplayPlayers(bool frozen, bool aliveHidersOnly) {
    FusionRoomFlow* flow = FusionRoomFlow::Instance();
    if (flow == nullptr) return;
    for (net::NetworkObject* object : flow->GetSpawnedGameplayPlayerObjects()) {
        PlayerSpawner* p = SpawnerOf(object);
        if (p == nullptr) continue;
        if (aliveHidersOnly && (p->NetworkedLifeState() != PlayerLifeState::Alive ||
                                p->NetworkedPlayerState() != PlayerEnsemble::Hider))
            continue;
        p->TrySetRevealFrozen(frozen);
    }
}

void GameResultManager::FinishRevealOtherHiders() {
    if (!IsHost() || !Net().IsRevealOtherHidersActive) return;
    // Cleared first, so a second call cannot broadcast the return again.
    NetWrite().IsRevealOtherHidersActive = false;
    // Releases every gameplay player, not just alive hiders, so someone whose state changed during
    // the reveal does not stay frozen.
    SetRevealFrozenOnGameplayPlayers(false, false);
    BroadcastReturnToLobby();
}

void GameResultManager::ScheduleReturnToLobbyAfterDelay(float seconds) {
    // One return per round; ResetLocalFlags opens this again.
    if (postGameLobbyResetScheduled) return;
    postGameLobbyResetScheduled = true;
    // Written as a negated comparison so that NaN, like zero or a negative delay, returns at once.
    if (!(seconds > 0)) {
        BroadcastReturnToLobby();
        return;
    }
    delayedReturn = StartCoroutine(ReturnToLobbyAfter(seconds));
}

engine::Coroutine GameResultManager::ReturnToLobbyAfter(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // The host check inside is made after the wait, so a peer that lost authority meanwhile sends
    // nothing.
    BroadcastReturnToLobby();
}

void GameResultManager::BroadcastReturnToLobby() {
    if (!IsHost()) return;
    RPC_ReturnToLobby();
    if (FusionRoomFlow* flow = FusionRoomFlow::Instance()) flow->NotifyLateJoinSpectatorsPostMatchExit();
}

void GameResultManager::OnRoundResult(GameplayRoundResult result) {
    // A repeated message must not raise the events or report the match twice.
    if (result == GameplayRoundResult::None || localResultEventsFired) return;
    localResultEventsFired = true;
    if (!GameplayManager::IsLocalSpectatorSession()) AppsFlyerEvents::MatchCompleted(Text::ToLower(ToString(result)));
    onRoundResult.Invoke(result);
    RoundResultFired.Invoke(result);
    if (result == GameplayRoundResult::HidersWin) {
        onHidersWin.Invoke();
        HidersWon.Invoke();
    } else {
        onHuntersWin.Invoke();
        HuntersWon.Invoke();
    }
}

void GameResultManager::OnReturnToLobby() {
    if (!localPostGamePromptsHandled) {
        localPostGamePromptsHandled = true;
        engine::PlayerPrefs& prefs = world().playerPrefs();
        // The stored count goes up by one, but the review handler gets the count from before this
        // game: with 4 stored, 5 is saved and 4 is passed on.
        const int completedBefore = prefs.GetInt(CompletedGamesCountKey, 0);
        prefs.SetInt(CompletedGamesCountKey, completedBefore + 1);
        prefs.Save();
        // The room is still live here, so the ads front end declines it:
        // no ad between rounds.
        if (AdsController* ads = AdsController::Instance()) ads->ShowInterstitialAd({});
        ReviewHandler::OnGameCompleted(completedBefore);
    }
    // Raised on every route out of the match, including those to the main menu, and before any of
    // them begins.
    ReturnedToLobby.Invoke();
    FusionRoomFlow* flow = FusionRoomFlow::Instance();
    if (flow == nullptr) {
        if (SceneLoader* loader = SceneLoader::Instance()) loader->LoadMainMenu();
        return;
    }
    // Tested ahead of the host check because late spectators leave the room instead of joining the
    // lobby.
    if (GameplayManager::IsLocalSpectatorSession()) {
        if (LateJoinSpectatorController* spectator = LateJoinSpectatorController::FindLocal())
            spectator->BeginPostMatchExit();
        else flow->ReturnToMainMenuWithLoading(0);
        return;
    }
    // Other peers stop here; resetting the room is the host's work.
    if (!IsHost()) return;
    GameplayManager* gameplay = Gameplay();
    if (gameplay == nullptr || !gameplay->TryResetRoomToLobby()) {
        Log::Warning("GameResultManager could not reset the room to lobby. Falling back to main menu.");
        // Sent to everybody, so no peer is left in a room that did not reset.
        RPC_ReturnEveryoneToMainMenuAfterFailedLobbyReset();
    }
}

void GameResultManager::ReturnToMainMenu() {
    if (FusionRoomFlow* flow = FusionRoomFlow::Instance()) flow->ReturnToMainMenuWithLoading(0);
    else if (SceneLoader* loader = SceneLoader::Instance()) loader->LoadMainMenu();
}

bool GameResultManager::TryResetForLobby() {
    if (!IsHost()) return false;
    // A return still waiting from the finished round would otherwise fire into the next one.
    if (delayedReturn.IsRunning()) StopCoroutine(delayedReturn);
    delayedReturn = {};
    auto& s = NetWrite();
    s.CurrentRoundResult = GameplayRoundResult::None;
    s.IsMonitoringRound = false;
    s.IsRevealOtherHidersActive = false;
    // The networked state is cleared above, but the flags are local to each peer and need a
    // message to clear them.
    RPC_ResetLocalRoundRuntimeState();
    return true;
}

void GameResultManager::ResetLocalFlags() {
    localResultEventsFired = false;
    postGameLobbyResetScheduled = false;
    localPostGamePromptsHandled = false;
}

}  // namespace hs
