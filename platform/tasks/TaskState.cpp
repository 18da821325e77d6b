/*
 * Ends a task once and wakes whoever waits on it. Results, faults and cancellations all go through
 * TryEnd, which records the outcome and then runs the callbacks. AwaitOn's callback does not
 * resume the coroutine itself: it posts a Resumer to the awaiter's scheduler, and a Resumer
 * dropped unrun destroys its frame.
 */
#include "platform/tasks/TaskState.h"

#include <utility>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"

namespace hs::tasks::detail {

void FrameLife::Destroy() {
    if (!alive) return;
    // Cleared first: destroying the frame may drop resumers of this frame.
    alive = false;
    handle.destroy();
}

Resumer::~Resumer() {
    if (!done_) life_->Destroy();
}

void Resumer::Run() {
    if (done_) return;
    // Set before resuming, so that the destructor leaves a frame alone once it has been resumed.
    done_ = true;
    if (life_->alive) life_->handle.resume();
}

StateBase::~StateBase() {
    if (status_ == TaskStatus::Faulted && !observed_) {
        Log::Error("Unobserved task fault: " + ExceptionTypeName(error_) + ": " + ExceptionMessage(error_));
    }
}

void StateBase::OnEnd(std::function<void()> callback) {
    if (IsEnded()) {
        callback();
        return;
    }
    callbacks_.push_back(std::move(callback));
}

bool StateBase::TryEnd(TaskStatus status, std::exception_ptr error) {
    if (IsEnded()) return false;
    status_ = status;
    error_ = std::move(error);
    // Taken out first: a callback may add more or drop the last handle.
    auto callbacks = std::move(callbacks_);
    callbacks_.clear();
    for (auto& callback : callbacks) callback();
    return true;
}

bool StateBase::TryFault(std::exception_ptr error) { return TryEnd(TaskStatus::Faulted, std::move(error)); }

bool StateBase::TryCancel(std::exception_ptr error) {
    return TryEnd(TaskStatus::Canceled, error ? std::move(error) : DefaultCancellation());
}

void StateBase::ReleaseProducer() {
    // With two source copies, dropping the first leaves 1 and does nothing; dropping the second
    // cancels a task still running.
    if (--producers_ > 0 || IsEnded()) return;
    TryCancel();
}

void StateBase::ThrowIfNotSuccess() {
    if (status_ == TaskStatus::Faulted || status_ == TaskStatus::Canceled) {
        // Keeps the destructor from logging a fault that an awaiter received.
        observed_ = true;
        std::rethrow_exception(error_);
    }
}

void StateBase::RequireResult() {
    if (!IsEnded()) throw InvalidOperationException("The task has not completed yet.");
    ThrowIfNotSuccess();
}

std::exception_ptr DefaultCancellation() { return std::make_exception_ptr(TaskCanceledException("A task was canceled.")); }

void AwaitOn(StateBase& state, std::shared_ptr<FrameLife> awaiter) {
    CoreRef core = awaiter->core;
    auto resumer = std::make_shared<Resumer>(std::move(awaiter));
    // The callback must be copyable and a Resumer is not, hence the shared_ptr. Moving it into the
    // posted continuation leaves that as its holder.
    state.OnEnd([core = std::move(core), resumer = std::move(resumer)]() mutable {
        PostTo(core, [resumer = std::move(resumer)] { resumer->Run(); });
    });
}

}  // namespace hs::tasks::detail
