#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Rpc.h"
#include "platform/net/TickTimer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace hs {

class PlayerSpawner;

struct TimerManagerState {
    net::TickTimer ActiveTimer;
    std::int32_t ActiveTimerSlot = 0;
    std::array<float, 16> SyncedTimerDurations{};
};
static_assert(net::WordCount<TimerManagerState>() == 18);

// The match's phase timers, seen alike on every peer: at most one runs; the
// host starts, stops and times them, and every peer raises the running
// timer's start and finish events and shows the time left.
class TimerManager final : public net::NetworkBehaviourWithState<TimerManagerState> {
public:
    static constexpr int MaxTimers = 16;
    static constexpr float MinDurationSeconds = 0.1f;
    // No phase runs longer than this; a longer request is cut to it.
    static constexpr float MaxDurationSeconds = 3600;

    struct TimerData {
        std::string timerId;
        std::string timerHintHider;
        std::string timerHintHunter;
        float duration = 10;
        bool disableFinalCountdownFeedback = false;
        engine::SceneEvent<> onTimerFinished;
        engine::SceneEvent<> onTimerStart;
    };

    // --- Scene data. At most MaxTimers entries.
    std::vector<TimerData> timers;
    engine::Ref<ui::Label> timerText;
    engine::Ref<ui::Label> timerHint;
    engine::Ref<ui::Image> timerSlider;
    int finalCountdownStartSecond = 15;
    float finalCountdownMinVolume = 0.8f;
    float finalCountdownMaxVolume = 1.0f;

    void StartTimerById(const std::string& id);
    void StartTimerByIndex(int index);
    void StopCurrentTimer();
    void SetTimerDurationById(const std::string& id, float seconds);
    void SetTimerDurationByIndex(int index, float seconds);
    bool HasTimer(const std::string& id) const { return GetTimerIndexById(id) >= 0; }
    int GetTimerIndexById(const std::string& id) const;
    float GetTimerDuration(int index) const;
    void ResetFinalCountdownFeedback();
    bool ShouldPlayTick(int secondsLeft) const { return (StartSecond() - secondsLeft) % 2 == 0; }

    // Seconds left of the running timer (0 when idle), and its index (-1).
    float RemainingSeconds() const;
    int ActiveTimerIndex() const;
    // The display's text for a whole number of seconds left.
    static std::string FormatSeconds(int wholeSeconds);

    // Requests are the host's own: a client's is dropped on arrival.
    net::Rpc<int> RPC_RequestStartTimer{*this, "RPC_RequestStartTimer", net::RpcSources::StateAuthority,
                                        net::RpcTargets::StateAuthority,
                                        [this](const net::RpcInfo&, int index) { StartOnHost(index); }};
    net::Rpc<> RPC_RequestStopTimer{*this, "RPC_RequestStopTimer", net::RpcSources::StateAuthority,
                                    net::RpcTargets::StateAuthority, [this](const net::RpcInfo&) { StopOnHost(); }};
    net::Rpc<int> RPC_TimerFinished{*this, "RPC_TimerFinished", net::RpcSources::StateAuthority,
                                    net::RpcTargets::All,
                                    [this](const net::RpcInfo&, int index) { OnTimerFinished(index); }};
    net::Rpc<int> RPC_TimerStarted{*this, "RPC_TimerStarted", net::RpcSources::StateAuthority, net::RpcTargets::All,
                                   [this](const net::RpcInfo&, int index) { OnTimerStarted(index); }};
    net::Rpc<int, float> RPC_RequestSetTimerDuration{
        *this, "RPC_RequestSetTimerDuration", net::RpcSources::StateAuthority, net::RpcTargets::StateAuthority,
        [this](const net::RpcInfo&, int index, float seconds) { WriteDuration(index, seconds); }};

protected:
    void Spawned() override;
    void FixedUpdateNetwork() override;
    void Render() override;

private:
    bool IsValidIndex(int index) const;
    int StartSecond() const { return finalCountdownStartSecond < 1 ? 1 : finalCountdownStartSecond; }
    static float SaneDuration(float seconds);
    void StartOnHost(int index);
    void StopOnHost();
    void WriteDuration(int index, float seconds);
    void OnTimerStarted(int index);
    void OnTimerFinished(int index);
    void RefreshDisplay();
    void PlayFinalCountdownFeedback(const TimerData& timer, int wholeSeconds);
    std::string HintFor(const TimerData& timer);
    PlayerSpawner* LocalPlayer();

    engine::Ref<PlayerSpawner> cachedLocalPlayer;
    int lastFeedbackTimerSlot = -1;
    int lastFeedbackSecond = -1;
};

}  // namespace hs
