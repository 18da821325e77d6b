/*
 * Runs one timer at a time from a scene list, with the running slot, tick timer and durations held
 * in networked state. Public calls check the index, then act directly on the state authority or
 * send a request RPC; both routes end in the same host methods. Those write the state, and starts
 * and finishes are then announced to all peers by RPC. The display is rebuilt from networked state
 * on each render, so it doesn't depend on those announcements. A slot is an index plus one, which
 * lets zero mean idle.
 */
#include "match/TimerManager.h"

#include <algorithm>
#include <cmath>

#include "foundation/AudioManager.h"
#include "foundation/GameText.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/net/NetworkRunner.h"
#include "player/PlayerSpawner.h"
#include "rooms/FusionRoomFlow.h"

namespace hs {

bool TimerManager::IsValidIndex(int index) const {
    // The list is scene data and may be longer than the networked duration array. With 20 timers,
    // index 16 is refused because it has no synced element.
    return index >= 0 && index < static_cast<int>(std::min<std::size_t>(timers.size(), MaxTimers));
}

int TimerManager::GetTimerIndexById(const std::string& id) const {
    // With duplicate ids the first entry wins, and an id found only past the sixteenth entry
    // counts as missing.
    for (int i = 0; i < static_cast<int>(std::min<std::size_t>(timers.size(), MaxTimers)); ++i)
        if (timers[static_cast<std::size_t>(i)].timerId == id) return i;
    return -1;
}

float TimerManager::GetTimerDuration(int index) const {
    if (!IsValidIndex(index)) return 0;
    if (IsSpawned()) {
        // Written durations are at least 0.1, so zero can only mean that none has been synced yet;
        // the scene's value then stands in.
        const float synced = Net().SyncedTimerDurations[static_cast<std::size_t>(index)];
        if (synced > 0) return synced;
    }
    return timers[static_cast<std::size_t>(index)].duration;
}

// A duration that is not a number never reaches a tick timer.
float TimerManager::SaneDuration(float seconds) {
    // This comes before the clamp because NaN fails both of its comparisons and would pass
    // through. NaN and negative infinity give 0.1, positive infinity gives 3600.
    if (!std::isfinite(seconds)) return std::isinf(seconds) && seconds > 0 ? MaxDurationSeconds : MinDurationSeconds;
    return std::clamp(seconds, MinDurationSeconds, MaxDurationSeconds);
}

void TimerManager::Spawned() {
    if (HasStateAuthority()) {
        auto& s = NetWrite();
        for (int i = 0; i < MaxTimers; ++i)
            if (IsValidIndex(i)) s.SyncedTimerDurations[static_cast<std::size_t>(i)] =
                SaneDuration(timers[static_cast<std::size_t>(i)].duration);
    }
    RefreshDisplay();
}

// --- Start and stop.

void TimerManager::StartTimerById(const std::string& id) {
    const int index = GetTimerIndexById(id);
    if (index < 0) {
        Log::Warning("Timer with ID '" + id + "' was not found.");
        return;
    }
    StartTimerByIndex(index);
}

void TimerManager::StartTimerByIndex(int index) {
    if (!IsValidIndex(index) || !IsSpawned()) return;
    if (HasStateAuthority()) StartOnHost(index);
    else RPC_RequestStartTimer(index);
}

void TimerManager::StartOnHost(int index) {
    net::NetworkRunner* runner = Runner();
    if (!IsValidIndex(index) || runner == nullptr || !HasStateAuthority()) return;
    auto& s = NetWrite();
    // The length is fixed here: a duration set later doesn't move the end of the running timer.
    // Starting over a running timer replaces it without raising its finish event.
    s.ActiveTimer = net::TickTimer::CreateFromSeconds(*runner, SaneDuration(GetTimerDuration(index)));
    s.ActiveTimerSlot = index + 1;
    // Sent after the state is written, so the host's own handler reads the new slot when it resets
    // the countdown feedback.
    RPC_TimerStarted(index);
}

void TimerManager::StopCurrentTimer() {
    if (!IsSpawned()) return;
    if (HasStateAuthority()) StopOnHost();
    else RPC_RequestStopTimer();
}

// Stopping raises no event; a finish is announced only when FixedUpdateNetwork sees the timer
// expire.
void TimerManager::StopOnHost() {
    if (!HasStateAuthority()) return;
    auto& s = NetWrite();
    s.ActiveTimerSlot = 0;
    s.ActiveTimer = net::TickTimer::None();
}

void TimerManager::FixedUpdateNetwork() {
    net::NetworkRunner* runner = Runner();
    if (!HasStateAuthority() || runner == nullptr) return;
    const int slot = Net().ActiveTimerSlot;
    if (slot == 0 || !Net().ActiveTimer.Expired(*runner)) return;
    // The slot was copied above because this clears it. Stopping before the announcement keeps a
    // finish listener's newly started timer from being wiped, and the next tick finds slot 0, so
    // one expiry is announced once. Slot 3 is announced as index 2.
    StopOnHost();
    RPC_TimerFinished(slot - 1);
}

void TimerManager::OnTimerStarted(int index) {
    if (!IsValidIndex(index)) return;
    ResetFinalCountdownFeedback();
    timers[static_cast<std::size_t>(index)].onTimerStart.Invoke();
}

void TimerManager::OnTimerFinished(int index) {
    if (!IsValidIndex(index)) return;
    timers[static_cast<std::size_t>(index)].onTimerFinished.Invoke();
}

// --- Durations.

void TimerManager::SetTimerDurationById(const std::string& id, float seconds) {
    const int index = GetTimerIndexById(id);
    if (index < 0) {
        Log::Warning("Timer with ID '" + id + "' was not found.");
        return;
    }
    SetTimerDurationByIndex(index, seconds);
}

void TimerManager::SetTimerDurationByIndex(int index, float seconds) {
    // A duration that isn't finite is refused here and the old one kept, whereas a finite one out
    // of range is clamped: 5000 becomes 3600.
    if (!IsValidIndex(index) || !IsSpawned() || !std::isfinite(seconds)) return;
    if (HasStateAuthority()) WriteDuration(index, seconds);
    else RPC_RequestSetTimerDuration(index, SaneDuration(seconds));
}

void TimerManager::WriteDuration(int index, float seconds) {
    // The checks are repeated because the RPC handler calls this directly with values that arrived
    // as arguments.
    if (!IsValidIndex(index) || !HasStateAuthority() || !std::isfinite(seconds)) return;
    NetWrite().SyncedTimerDurations[static_cast<std::size_t>(index)] = SaneDuration(seconds);
}

// --- Display.

void TimerManager::ResetFinalCountdownFeedback() {
    // Taking the current slot keeps RefreshDisplay from seeing a change of timer, and -1 matches
    // no playable second, so the next one sounds.
    lastFeedbackTimerSlot = IsSpawned() ? Net().ActiveTimerSlot : 0;
    lastFeedbackSecond = -1;
}

float TimerManager::RemainingSeconds() const {
    net::NetworkRunner* runner = Runner();
    if (!IsSpawned() || runner == nullptr || Net().ActiveTimerSlot == 0) return 0;
    return std::max(0.0f, Net().ActiveTimer.RemainingTime(*runner).value_or(0.0f));
}

int TimerManager::ActiveTimerIndex() const { return IsSpawned() ? Net().ActiveTimerSlot - 1 : -1; }

std::string TimerManager::FormatSeconds(int wholeSeconds) {
    // Up to a minute the bare number is shown: 60 gives "60", 61 gives "01:01".
    if (wholeSeconds <= 60) return std::to_string(wholeSeconds);
    return Format("{0:00}:{1:00}", wholeSeconds / 60, wholeSeconds % 60);
}

void TimerManager::Render() { RefreshDisplay(); }

void TimerManager::RefreshDisplay() {
    if (!timerText || !IsSpawned()) return;
    const int slot = Net().ActiveTimerSlot;
    // This catches a switch of timers even before the start RPC arrives. Restarting the same timer
    // leaves the slot as it was, so that case relies on the reset in OnTimerStarted.
    if (slot != lastFeedbackTimerSlot) {
        lastFeedbackTimerSlot = slot;
        lastFeedbackSecond = -1;
    }
    const int index = slot - 1;
    if (slot == 0 || !IsValidIndex(index)) {
        timerText->SetText("00:00");
        if (timerHint) timerHint->SetText("");
        if (timerSlider) timerSlider->SetFillAmount(0);
        ResetFinalCountdownFeedback();
        return;
    }
    const TimerData& timer = timers[static_cast<std::size_t>(index)];
    const float left = RemainingSeconds();
    // Rounding up shows 15 for 14.2 seconds left, and 0 only once the time is used up.
    const int whole = static_cast<int>(std::ceil(left));
    timerText->SetText(FormatSeconds(whole));
    PlayFinalCountdownFeedback(timer, whole);
    if (timerHint) timerHint->SetText(HintFor(timer));
    const float duration = GetTimerDuration(index);
    if (timerSlider) timerSlider->SetFillAmount(duration > 0 ? std::clamp(left / duration, 0.0f, 1.0f) : 0.0f);
}

// The pulse animation joins the tick and tack once the display has an animator.
void TimerManager::PlayFinalCountdownFeedback(const TimerData& timer, int s) {
    const int start = StartSecond();
    // Rendering repeats within a second, so the last second played is remembered and each sounds
    // once. Seconds above the start, and zero, are silent.
    if (s <= 0 || timer.disableFinalCountdownFeedback || s > start || s == lastFeedbackSecond) return;
    lastFeedbackSecond = s;
    const float minV = std::clamp(finalCountdownMinVolume, 0.0f, 1.0f);
    const float maxV = std::clamp(finalCountdownMaxVolume, 0.0f, 1.0f);
    float volume = maxV;
    if (start >= 2) {
        // Volume rises evenly from the start second down to 1. With start 15 and volumes 0.8 to
        // 1.0, second 15 gives 0.8, second 8 gives t = -7 / -14 = 0.5 and so 0.9, and second 1
        // gives 1.0. A start of 1 would divide by zero, hence the branch.
        const float t = std::clamp(static_cast<float>(s - start) / static_cast<float>(1 - start), 0.0f, 1.0f);
        volume = minV + t * (maxV - minV);
    }
    // Sounds alternate by distance from the start second: with start 15, 15 ticks, 14 tacks and 13
    // ticks.
    if (AudioManager* audio = AudioManager::Instance())
        audio->PlayUISound(ShouldPlayTick(s) ? AudioManager::UISounds::Tick : AudioManager::UISounds::Tack, volume);
}

PlayerSpawner* TimerManager::LocalPlayer() {
    auto usable = [](PlayerSpawner* p) { return p && p->IsNetworkObjectValid() && p->HasInputAuthority(); };
    // The cached player is tested again on each call, since it can lose its network object or
    // input authority after being found.
    if (usable(cachedLocalPlayer.Get())) return cachedLocalPlayer.Get();
    cachedLocalPlayer.Reset();
    net::NetworkRunner* runner = Runner();
    net::NetworkObject* object = nullptr;
    if (runner && runner->TryGetPlayerObject(runner->LocalPlayer(), object) && object) {
        PlayerSpawner* p = object->GetComponent<PlayerSpawner>();
        if (!p) p = object->GetComponentInChildren<PlayerSpawner>(true);
        if (usable(p)) cachedLocalPlayer = p;
    }
    // The room flow is asked only when the runner gave no usable player. Its answer isn't put
    // through the test here, so one that fails it is looked up afresh on the next call.
    if (!cachedLocalPlayer) {
        FusionRoomFlow* flow = FusionRoomFlow::Instance();
        net::NetworkObject* mine = flow ? flow->MyPlayer() : nullptr;
        if (mine) cachedLocalPlayer = mine->GetComponentInChildren<PlayerSpawner>(true);
    }
    return cachedLocalPlayer.Get();
}

std::string TimerManager::HintFor(const TimerData& timer) {
    PlayerSpawner* player = LocalPlayer();
    if (!player || player->NetworkedLifeState() == PlayerLifeState::Spectator) return "";
    // Every ensemble other than Hunter gets the hider's hint. The role is read at each refresh, so
    // the hint follows a change of role during a timer.
    const std::string& key =
        player->NetworkedPlayerState() == PlayerEnsemble::Hunter ? timer.timerHintHunter : timer.timerHintHider;
    if (Text::IsNullOrWhiteSpace(key)) return "";
    return GameText::Get(key);
}

}  // namespace hs
