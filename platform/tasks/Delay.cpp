#include "platform/tasks/Delay.h"

#include <cmath>
#include <memory>

#include "platform/core/Exception.h"
#include "platform/tasks/TaskCompletionSource.h"
#include "platform/tasks/Timers.h"

namespace hs::tasks {

namespace {

Task<void> StartDelay(detail::TimerClock clock, std::chrono::microseconds delay, const CancellationToken& token) {
    if (delay.count() < 0) throw ArgumentOutOfRangeException("delay", "The delay cannot be negative.");
    Scheduler& scheduler = detail::RequireCurrentScheduler("Delay");
    if (token.IsCancellationRequested()) return FromCanceled();
    if (delay.count() == 0) return CompletedTask();

    TaskCompletionSource<void> source;
    // The registration ends with the delay, whichever way it ends.
    auto registration = std::make_shared<CancellationTokenRegistration>();
    auto stopTimer = std::make_shared<std::function<void()>>();
    *stopTimer = detail::StartTimer(scheduler, clock, delay, [source, registration]() mutable {
        registration->Dispose();
        source.TrySetResult();
    });
    *registration = token.Register([source, stopTimer]() mutable {
        (*stopTimer)();
        source.TrySetCanceled();
    });
    return source.Task();
}

std::chrono::microseconds FromSeconds(double seconds) {
    if (!std::isfinite(seconds)) throw ArgumentOutOfRangeException("seconds", "The delay must be finite.");
    return std::chrono::microseconds(static_cast<std::int64_t>(std::llround(seconds * 1e6)));
}

}  // namespace

Task<void> Delay(std::chrono::microseconds delay, CancellationToken token) {
    return StartDelay(detail::TimerClock::Real, delay, token);
}

Task<void> Delay(int milliseconds, CancellationToken token) {
    return StartDelay(detail::TimerClock::Real, std::chrono::milliseconds(milliseconds), token);
}

Task<void> DelaySeconds(double seconds, CancellationToken token) {
    return StartDelay(detail::TimerClock::Real, FromSeconds(seconds), token);
}

Task<void> DelayScaled(double seconds, CancellationToken token) {
    return StartDelay(detail::TimerClock::Scaled, FromSeconds(seconds), token);
}

Task<void> NextFrame() {
    Scheduler& scheduler = detail::RequireCurrentScheduler("NextFrame");
    TaskCompletionSource<void> source;
    scheduler.PostNextFrame([source]() mutable { source.TrySetResult(); });
    return source.Task();
}

}  // namespace hs::tasks
