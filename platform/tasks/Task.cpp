/*
 * Ties a coroutine frame to its scheduler and to the task state it must end, and implements what
 * callers ask of a task. The promise picks up the current scheduler when constructed; Attach then
 * registers the frame and makes it the state's producer. Destroying the promise undoes both ties.
 */
#include "platform/tasks/Task.h"

#include "platform/core/Exception.h"
#include "platform/tasks/TaskCompletionSource.h"

namespace hs::tasks {

namespace detail {

PromiseBase::PromiseBase() : life_(std::make_shared<FrameLife>()) {
    // Throws without a current scheduler, so such a coroutine fails before its body starts.
    life_->core = CoreOf(RequireCurrentScheduler("A task"));
}

PromiseBase::~PromiseBase() {
    life_->alive = false;
    // An id of 0 means the frame was never registered, as ids given out start at 1.
    if (life_->id != 0) UnregisterFrame(*life_);
    if (state_) state_->ReleaseProducer();
}

void PromiseBase::Attach(std::coroutine_handle<> handle, std::shared_ptr<StateBase> state) {
    life_->handle = handle;
    // Throws once the scheduler is shut down. Coming before state_ is set, it leaves the
    // destructor no producer to release.
    RegisterFrame(*life_);
    state_ = std::move(state);
    state_->AddProducer();
}

void PromiseBase::unhandled_exception() noexcept {
    auto error = std::current_exception();
    // A cancellation leaving the body cancels the task rather than faulting it.
    if (ExceptionIs<OperationCanceledException>(error)) {
        state_->TryCancel(std::move(error));
    } else {
        state_->TryFault(std::move(error));
    }
}

std::shared_ptr<StateBase> RequireState(const std::shared_ptr<StateBase>& state) {
    if (!state) throw InvalidOperationException("The task is empty (default-constructed).");
    return state;
}

[[noreturn]] void ThrowAlreadyCompleted() {
    throw InvalidOperationException(
        "An attempt was made to transition a task to a final state when it had already completed.");
}

}  // namespace detail

TaskStatus TaskBase::Status() const { return State().Status(); }
bool TaskBase::IsCompleted() const { return State().IsEnded(); }
bool TaskBase::IsCompletedSuccessfully() const { return Status() == TaskStatus::RanToCompletion; }
bool TaskBase::IsFaulted() const { return Status() == TaskStatus::Faulted; }
bool TaskBase::IsCanceled() const { return Status() == TaskStatus::Canceled; }

std::exception_ptr TaskBase::Exception() const {
    auto& state = State();
    if (state.Status() != TaskStatus::Faulted) return nullptr;
    state.MarkObserved();
    return state.Error();
}

void TaskBase::OnCompleted(std::function<void()> callback) const {
    if (!callback) throw ArgumentNullException("callback");
    auto& state = State();
    auto core = detail::CoreOf(detail::RequireCurrentScheduler("OnCompleted"));
    // Ending the task only posts the callback. The scheduler is held weakly, so if it is gone by
    // then, PostTo drops the callback unrun.
    state.OnEnd([core = std::move(core), callback = std::move(callback)]() mutable {
        detail::PostTo(core, std::move(callback));
    });
}

void Task<void>::Result() const { State().RequireResult(); }

Task<void> CompletedTask() {
    TaskCompletionSource<void> source;
    // Ended before it is handed out, the task makes an awaiter carry on without suspending. The
    // two helpers below work the same way.
    source.SetResult();
    return source.Task();
}

Task<void> FromException(std::exception_ptr error) {
    TaskCompletionSource<void> source;
    source.SetException(std::move(error));
    return source.Task();
}

Task<void> FromCanceled() {
    TaskCompletionSource<void> source;
    source.SetCanceled();
    return source.Task();
}

}  // namespace hs::tasks
