#include "platform/tasks/Delay.h"

#include <cmath>
#include <memory>

#include "platform/core/Exception.h"
#include "platform/tasks/TaskCompletionSource.h"
#include "platform/tasks/Timers.h"

namespace hs::tasks {

namespace {

// A wait that the scheduler ends. Whoever holds it last decides how it ends:
// dropped before it fired (the token stopped its timer, or the World went
// away), it ends as cancelled.
struct PendingWait {
    TaskCompletionSource<void> source;
    CancellationTokenRegistration registration;

    ~PendingWait() { source.TrySetCanceled(); }
};

Task<void> StartDelay(detail::TimerClock clock, std::chrono::microseconds delay, const CancellationToken& token) {
    if (delay.count() < 0) throw ArgumentOutOfRangeException("delay", "The delay cannot be negative.");
    Scheduler& scheduler = detail::RequireCurrentScheduler("Delay");
    if (token.IsCancellationRequested()) return FromCanceled();
    if (delay.count() == 0) return CompletedTask();

    auto pending = std::make_shared<PendingWait>();
    Task<void> task = pending->source.Task();
    auto* wait = pending.get();
    // Only the timer owns the wait, so stopping the timer cancels it.
    auto stopTimer = std::make_shared<std::function<void()>>(
        detail::StartTimer(scheduler, clock, delay, [pending = std::move(pending)] {
            pending->registration.Dispose();
            pending->source.TrySetResult();
        }));
    // A scheduler that is shutting down drops the timer (and the wait) at once.
    if (!task.IsCompleted()) wait->registration = token.Register([stopTimer] { (*stopTimer)(); });
    return task;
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
    auto pending = std::make_shared<PendingWait>();
    Task<void> task = pending->source.Task();
    scheduler.PostNextFrame([pending = std::move(pending)] { pending->source.TrySetResult(); });
    return task;
}

}  // namespace hs::tasks
