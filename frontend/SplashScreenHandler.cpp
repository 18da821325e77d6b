/*
 * Runs a loading bar from one coroutine, started when the component is enabled and stopped when it
 * is disabled. The coroutine asks the menu network to become ready, retries after a failure, and
 * gives up at a deadline fixed when it began. Either way it then fills the bar and deactivates its
 * own object. Both progress_ and the deadline use unscaled clocks, so a changed game time scale
 * does not slow the cover.
 */
#include "frontend/SplashScreenHandler.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace hs {

SplashScreenHandler::Timing SplashScreenHandler::ClampedTiming() const {
    // A value that is not a number falls to the lowest allowed.
    auto atLeast = [](float v, float low) { return std::isnan(v) ? low : std::max(v, low); };
    // The cap needs its own NaN test because std::clamp returns NaN unchanged. A cap of 1.4
    // becomes 1, and a speed of 0 becomes 0.01, so the bar still moves.
    return {std::isnan(waitingProgressCap) ? 0.0f : std::clamp(waitingProgressCap, 0.0f, 1.0f),
            atLeast(waitingFillSpeed, 0.01f), atLeast(completeFillSpeed, 0.01f), atLeast(retryDelay, 0.0f),
            atLeast(startupTimeoutSeconds, 1.0f)};
}

IMainMenuNetwork& SplashScreenHandler::Network() const {
    return mainMenuNetwork ? *mainMenuNetwork : FusionRoomFlowMainMenuNetwork::Shared();
}

void SplashScreenHandler::OnEnable() {
    transform()->SetLocalScale(Vector3::one);
    roomFlow = Network().CurrentFacade();
    // Enabling again while the routine runs must not start a second one, as both would move the
    // same progress_.
    if (!initializationRoutine.IsRunning()) initializationRoutine = StartCoroutine(InitializationRoutine());
}

void SplashScreenHandler::OnDisable() {
    StopCoroutine(initializationRoutine);
    initializationRoutine = {};
}

void SplashScreenHandler::MoveProgressTowards(float target, float speed) {
    const float step = speed * engine::Time::unscaledDeltaTime();
    // Lands exactly on the target once the gap is within one step. At speed 0.45 and a 0.02 s
    // frame the step is 0.009, so 0.845 goes straight to 0.85. The final fill loop relies on this
    // to reach 1.
    progress_ = std::fabs(target - progress_) <= step ? target : progress_ + (target > progress_ ? step : -step);
    if (ui::Slider* bar = slider.Get()) bar->SetValue(std::clamp(progress_, 0.0f, 1.0f));
}

engine::Coroutine SplashScreenHandler::InitializationRoutine() {
    const Timing timing = ClampedTiming();
    progress_ = 0;
    if (ui::Slider* bar = slider.Get()) bar->SetValue(0);
    const double deadline = engine::Time::realtimeSinceStartup() + timing.timeout;
    auto beforeDeadline = [deadline] { return engine::Time::realtimeSinceStartup() < deadline; };

    bool ready = false;
    while (!ready && beforeDeadline()) {
        roomFlow = Network().CurrentFacade();
        if (!roomFlow) {
            MoveProgressTowards(timing.cap, timing.waitingSpeed);
            co_yield nullptr;
            continue;
        }
        // Remembers which facade the request was made to, so a replacement can be noticed while
        // waiting.
        engine::Ref<engine::Behaviour> asked = roomFlow;
        std::optional<tasks::Task<bool>> request;
        try {
            // A throw here leaves request empty; the code then skips the wait and goes on to the
            // retry delay.
            request = Network().EnsureMainMenuNetworkReady(*asked);
        } catch (...) {
            Log::Exception(std::current_exception(), "Main menu network initialization");
        }
        if (request) Log::Info("Waiting for main menu network initialization to complete...");

        bool ownerChanged = false;
        while (request && !request->IsCompleted() && beforeDeadline()) {
            roomFlow = Network().CurrentFacade();
            if (!roomFlow || roomFlow.Get() != asked.Get()) {
                Log::Warning(
                    "Main menu network initialization owner changed before completion. Retrying with the current "
                    "FusionRoomFlow.");
                ownerChanged = true;
                break;
            }
            MoveProgressTowards(timing.cap, timing.waitingSpeed);
            co_yield nullptr;
        }
        if (ownerChanged) continue;  // the old request is dropped unread
        // Leaves ready false, so the warning below is logged and the bar still fills.
        if (request && !request->IsCompleted()) break;  // out of time

        if (request && request->IsCompletedSuccessfully() && request->Result()) {
            Log::Info("Main menu network initialization completed successfully.");
            ready = true;
            break;
        }
        if (request && request->IsFaulted()) Log::Exception(request->Exception(), "Main menu network initialization");
        const double retryAt = engine::Time::realtimeSinceStartup() + timing.retryDelay;
        while (engine::Time::realtimeSinceStartup() < retryAt && beforeDeadline()) {
            MoveProgressTowards(timing.cap, timing.waitingSpeed);
            co_yield nullptr;
        }
    }

    if (!ready)
        Log::Warning(
            "Startup network verification did not finish in time. Opening the main menu; online play still requires "
            "successful authentication.");

    // Runs after success and timeout alike. From 0.85 at speed 4, a 60 Hz display needs three
    // steps.
    while (progress_ < 1.0f) {
        MoveProgressTowards(1.0f, timing.completeSpeed);
        if (progress_ < 1.0f) co_yield nullptr;
    }
    if (ui::Slider* bar = slider.Get()) bar->SetValue(1);
    // Leaves the full bar up for one frame before the cover goes.
    co_yield nullptr;
    // Cleared before deactivation, because OnDisable would otherwise be handed the routine that is
    // still executing.
    initializationRoutine = {};
    gameObject()->SetActive(false);
}

}  // namespace hs
