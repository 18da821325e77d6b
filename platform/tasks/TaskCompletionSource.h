#pragma once

#include <exception>
#include <memory>
#include <utility>

#include "platform/core/Exception.h"
#include "platform/tasks/Task.h"

namespace hs::tasks {

namespace detail {
[[noreturn]] void ThrowAlreadyCompleted();

// Counts one handle of a source as a producer of the state. It has no move:
// moving copies, so a moved-from source (a vector's old element) still holds
// the state and ends the same task.
template <class T>
class ProducerRef {
public:
    ProducerRef() : state_(std::make_shared<TaskState<T>>()) { state_->AddProducer(); }
    ProducerRef(const ProducerRef& other) : state_(other.state_) { state_->AddProducer(); }
    ProducerRef& operator=(const ProducerRef& other) {
        ProducerRef copy(other);
        std::swap(state_, copy.state_);
        return *this;
    }
    ~ProducerRef() {
        if (state_) state_->ReleaseProducer();
    }
    TaskState<T>& operator*() const { return *state_; }
    TaskState<T>* operator->() const { return state_.get(); }
    const std::shared_ptr<TaskState<T>>& Shared() const { return state_; }

private:
    std::shared_ptr<TaskState<T>> state_;
};
}  // namespace detail

// The producer side of a task that no coroutine computes. Copies share one
// task. Continuations of its task are always queued, never run inside the
// Set call. When every copy is gone before the task ended, nothing can end
// it any more: it ends as cancelled rather than keep its awaiters forever.
template <class T = void>
class TaskCompletionSource {
public:
    TaskCompletionSource() = default;

    ::hs::tasks::Task<T> Task() const { return ::hs::tasks::Task<T>(state_.Shared()); }

    template <class U = T>
        requires(!std::is_void_v<T>)
    void SetResult(U&& value) {
        if (!TrySetResult(std::forward<U>(value))) detail::ThrowAlreadyCompleted();
    }
    template <class U = T>
        requires(!std::is_void_v<T>)
    bool TrySetResult(U&& value) {
        return state_->TrySetResult(std::forward<U>(value));
    }
    void SetResult()
        requires std::is_void_v<T>
    {
        if (!TrySetResult()) detail::ThrowAlreadyCompleted();
    }
    bool TrySetResult()
        requires std::is_void_v<T>
    {
        return state_->TrySetResult();
    }

    // Faulted, whatever the exception's type.
    void SetException(std::exception_ptr error) {
        if (!TrySetException(std::move(error))) detail::ThrowAlreadyCompleted();
    }
    bool TrySetException(std::exception_ptr error) {
        if (!error) throw ArgumentNullException("error");
        return state_->TryFault(std::move(error));
    }

    // Awaiters get `error` if given (an OperationCanceledException), else a
    // TaskCanceledException.
    void SetCanceled(std::exception_ptr error = {}) {
        if (!TrySetCanceled(std::move(error))) detail::ThrowAlreadyCompleted();
    }
    bool TrySetCanceled(std::exception_ptr error = {}) { return state_->TryCancel(std::move(error)); }

private:
    detail::ProducerRef<T> state_;
};

// Already-ended tasks.
Task<void> CompletedTask();
Task<void> FromException(std::exception_ptr error);
Task<void> FromCanceled();

template <class T>
Task<std::decay_t<T>> FromResult(T&& value) {
    TaskCompletionSource<std::decay_t<T>> source;
    source.SetResult(std::forward<T>(value));
    return source.Task();
}

template <class T>
Task<T> FromException(std::exception_ptr error) {
    TaskCompletionSource<T> source;
    source.SetException(std::move(error));
    return source.Task();
}

}  // namespace hs::tasks
