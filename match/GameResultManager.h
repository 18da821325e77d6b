/*
 * Declares the round's networked state, the host's operations on it and the RPCs that tell all
 * peers what happened. The state holds what is currently true, while the RPCs trigger the
 * reactions that each peer runs once. StartMonitoringRound opens a round and TryResetForLobby
 * closes it, making the state and the local flags ready for the next.
 */
#pragma once

#include <optional>

#include "foundation/GameTypes.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Rpc.h"
#include "rooms/IHunterWinCondition.h"

namespace hs {

class GameplayManager;
class TimerManager;

// Written by the host alone. CurrentRoundResult stays None until the round is decided and also
// serves as the lock against a second result.
struct GameResultManagerState {
    GameplayRoundResult CurrentRoundResult = GameplayRoundResult::None;
    net::NetworkBool IsMonitoringRound;
    // True from the hiders' win until the reveal ends; it decides how the next finished timer is
    // read.
    net::NetworkBool IsRevealOtherHidersActive;
};
// One word for each field. Adding a field breaks the build here until the expected size is changed
// on purpose.
static_assert(net::WordCount<GameResultManagerState>() == 3);

// How a round ends: the host watches the alive hiders during the search;
// none left is the hunters' win (back to the lobby 6 s later), time up with
// hiders left is theirs (frozen for the reveal, then back). Every peer
// raises the result events once and counts the completed game.
class GameResultManager final : public net::NetworkBehaviourWithState<GameResultManagerState>,
                                public IHunterWinCondition {
public:
    // Must match a timer known to TimerManager, or the reveal ends as soon as it starts.
    static constexpr const char* RevealOtherHidersTimerId = "RevealOtherHiders";
    // Seconds, used for the hunters' win only; after a hiders' win the reveal timer sets the wait.
    static constexpr float HunterWinLobbyResetDelay = 6;
    // Kept in the local player prefs, so each peer counts its own games.
    static constexpr const char* CompletedGamesCountKey = "CompletedGamesCount";

    engine::Ref<GameplayManager> gameplayManager;
    engine::Ref<TimerManager> timerManager;
    // For each result OnRoundResult raises this and then RoundResultFired, followed by the winning
    // side's own pair of events.
    engine::SceneEvent<GameplayRoundResult> onRoundResult;
    engine::SceneEvent<> onHuntersWin;
    engine::SceneEvent<> onHidersWin;
    engine::SceneEvent<GameplayRoundResult> RoundResultFired;
    engine::SceneEvent<> HuntersWon;
    engine::SceneEvent<> HidersWon;
    // Every peer, as RPC_ReturnToLobby arrives.
    engine::SceneEvent<> ReturnedToLobby;

    // Answers None before spawning, without touching the networked state.
    GameplayRoundResult CurrentRoundResult() const {
        return IsSpawned() ? Net().CurrentRoundResult : GameplayRoundResult::None;
    }
    bool IsMonitoringRound() const { return IsSpawned() && Net().IsMonitoringRound; }
    bool IsRevealOtherHidersActive() const { return IsSpawned() && Net().IsRevealOtherHidersActive; }

    // --- Host operations (nothing elsewhere).
    void StartMonitoringRound();
    void HandleSearchTimerFinished();
    void EvaluateHunterWinCondition() override;
    bool TryResetForLobby();
    void FinishRevealOtherHiders();
    void BroadcastReturnToLobby();
    // Alive hiders among the room's gameplay players; empty without a room flow.
    std::optional<int> CountRemainingAliveHiders() const;
    // True only on the host after a hunters' win, since a hiders' win returns without scheduling.
    bool IsReturnToLobbyScheduled() const { return postGameLobbyResetScheduled; }

    // The host is among the targets, so it raises its events by the same path as everyone else.
    net::Rpc<GameplayRoundResult> RPC_RoundResult{
        *this, "RPC_RoundResult", net::RpcSources::StateAuthority, net::RpcTargets::All,
        [this](const net::RpcInfo&, GameplayRoundResult r) { OnRoundResult(r); }, kHostMessage};
    net::Rpc<> RPC_ReturnToLobby{*this, "RPC_ReturnToLobby", net::RpcSources::StateAuthority,
                                 net::RpcTargets::All, [this](const net::RpcInfo&) { OnReturnToLobby(); },
                                 kHostMessage};
    net::Rpc<> RPC_ResetLocalRoundRuntimeState{*this, "RPC_ResetLocalRoundRuntimeState",
                                               net::RpcSources::StateAuthority, net::RpcTargets::All,
                                               [this](const net::RpcInfo&) { ResetLocalFlags(); }, kHostMessage};
    // The handler captures nothing because ReturnToMainMenu is static.
    net::Rpc<> RPC_ReturnEveryoneToMainMenuAfterFailedLobbyReset{
        *this, "RPC_ReturnEveryoneToMainMenuAfterFailedLobbyReset", net::RpcSources::StateAuthority,
        net::RpcTargets::All, [](const net::RpcInfo&) { ReturnToMainMenu(); }, kHostMessage};

protected:
    void Spawned() override { ResetLocalFlags(); }
    // Checked every tick, so a hider who dies or leaves is noticed without a separate
    // notification.
    void FixedUpdateNetwork() override { EvaluateHunterWinCondition(); }

private:
    static constexpr net::RpcOptions kHostMessage{true, true, false};

    // Authority is asked for only once the object is spawned.
    bool IsHost() const { return IsSpawned() && HasStateAuthority(); }
    GameplayManager* Gameplay();
    TimerManager* Timers();
    void EndRound(GameplayRoundResult result);
    void SetRevealFrozenOnGameplayPlayers(bool frozen, bool aliveHidersOnly);
    void ScheduleReturnToLobbyAfterDelay(float seconds);
    engine::Coroutine ReturnToLobbyAfter(float seconds);
    void OnRoundResult(GameplayRoundResult result);
    void OnReturnToLobby();
    void ResetLocalFlags();
    static void ReturnToMainMenu();

    bool localResultEventsFired = false;
    bool postGameLobbyResetScheduled = false;
    bool localPostGamePromptsHandled = false;
    // Runs only during the delay after a hunters' win; TryResetForLobby stops it.
    engine::CoroutineHandle delayedReturn;
};

}  // namespace hs
