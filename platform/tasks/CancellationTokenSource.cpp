/*
 * Brings direct requests, delays and parent tokens down to one Cancel on a shared state. A linked
 * source stores its parent registrations in its own state, and CancelAfter stores its timer's stop
 * function there. Both call back through weak pointers, so neither a parent nor the scheduler
 * keeps the state alive.
 */
#include "platform/tasks/CancellationTokenSource.h"

#include "platform/core/Exception.h"
#include "platform/tasks/TaskState.h"
#include "platform/tasks/Timers.h"

namespace hs::tasks {

CancellationTokenSource::CancellationTokenSource() : state_(std::make_shared<detail::CancelState>()) {}

CancellationTokenSource CancellationTokenSource::CreateLinkedTokenSource(
    std::initializer_list<CancellationToken> tokens) {
    CancellationTokenSource linked;
    std::weak_ptr<detail::CancelState> weak = linked.state_;
    for (const auto& token : tokens) {
        auto registration = std::make_shared<CancellationTokenRegistration>(token.Register([weak] {
            if (auto state = weak.lock()) state->Cancel();
        }));
        linked.state_->keepAlive.push_back(std::move(registration));
        // A parent already cancelled ran the callback inside Register, so further parents could
        // add nothing.
        if (linked.state_->canceled) break;
    }
    return linked;
}

void CancellationTokenSource::Cancel() { state_->Cancel(); }

void CancellationTokenSource::CancelAfter(std::chrono::microseconds delay) {
    if (delay.count() < 0) throw ArgumentOutOfRangeException("delay", "The delay cannot be negative.");
    if (state_->canceled) return;
    Scheduler& scheduler = detail::RequireCurrentScheduler("CancelAfter");
    // CancelAfter(100) followed at once by CancelAfter(500) leaves only the 500 ms timer.
    if (state_->cancelTimer) std::exchange(state_->cancelTimer, nullptr)();
    std::weak_ptr<detail::CancelState> weak = state_;
    state_->cancelTimer = detail::StartTimer(scheduler, detail::TimerClock::Real, delay, [weak] {
        if (auto state = weak.lock()) {
            state->cancelTimer = nullptr;
            state->Cancel();
        }
    });
}

}  // namespace hs::tasks
