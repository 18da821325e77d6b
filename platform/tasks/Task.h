#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/tasks/TaskState.h"

namespace hs::tasks {

template <class T = void>
class Task;

namespace detail {

// What every Task coroutine's promise shares: its frame's registration with
// the scheduler that was current when it was called (it always resumes
// there) and its place as the producer of its task's state.
class PromiseBase {
public:
    PromiseBase();
    ~PromiseBase();
    PromiseBase(const PromiseBase&) = delete;
    PromiseBase& operator=(const PromiseBase&) = delete;

    // Eager: the body runs in the caller until its first suspension.
    std::suspend_never initial_suspend() noexcept { return {}; }
    // The result lives in the shared state, so the frame goes at once.
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept;

    const std::shared_ptr<FrameLife>& Life() const { return life_; }

protected:
    void Attach(std::coroutine_handle<> handle, std::shared_ptr<StateBase> state);
    StateBase& State() const { return *state_; }

private:
    std::shared_ptr<FrameLife> life_;
    std::shared_ptr<StateBase> state_;
};

// Awaiting a task from a Task coroutine: an ended task resumes at once;
// otherwise the resumption is queued on the awaiting coroutine's scheduler
// when the task ends, never run inside the completing call.
template <class State>
class TaskAwaiter {
public:
    explicit TaskAwaiter(std::shared_ptr<State> state) : state_(std::move(state)) {}

    bool await_ready() const noexcept { return state_->IsEnded(); }

    template <class Promise>
    void await_suspend(std::coroutine_handle<Promise> handle) {
        static_assert(std::is_base_of_v<PromiseBase, Promise>,
                      "Only Task coroutines co_await a Task; others use IsCompleted and OnCompleted.");
        AwaitOn(*state_, handle.promise().Life());
    }

    decltype(auto) await_resume() {
        state_->ThrowIfNotSuccess();
        if constexpr (std::is_same_v<State, TaskState<void>> || std::is_same_v<State, StateBase>) {
            return;
        } else {
            using T = std::remove_reference_t<decltype(state_->Result())>;
            // A move-only result (a gate's release handle) goes to its first awaiter.
            if constexpr (std::is_copy_constructible_v<T>) {
                return T(state_->Result());
            } else {
                return T(std::move(state_->Result()));
            }
        }
    }

private:
    std::shared_ptr<State> state_;
};

std::shared_ptr<StateBase> RequireState(const std::shared_ptr<StateBase>& state);

}  // namespace detail

// The status and completion side that every task has, whatever its result.
class TaskBase {
public:
    TaskBase() = default;

    // False for a default-constructed task, which every other call rejects.
    bool IsValid() const { return state_ != nullptr; }

    TaskStatus Status() const;
    // Ended in any way: completed, faulted or cancelled.
    bool IsCompleted() const;
    bool IsCompletedSuccessfully() const;
    bool IsFaulted() const;
    bool IsCanceled() const;
    // The fault (null unless faulted). Reading it counts as observing it.
    std::exception_ptr Exception() const;

    // For code that is not a Task coroutine (an engine coroutine, a test):
    // `callback` is posted to the scheduler current now and runs in its
    // continuation phase once the task has ended (the next one, if it
    // already has). Throws InvalidOperationException with no current
    // scheduler.
    void OnCompleted(std::function<void()> callback) const;

    friend bool operator==(const TaskBase& a, const TaskBase& b) { return a.state_ == b.state_; }

protected:
    explicit TaskBase(std::shared_ptr<detail::StateBase> state) : state_(std::move(state)) {}
    detail::StateBase& State() const { return *detail::RequireState(state_); }

    std::shared_ptr<detail::StateBase> state_;

    friend struct TaskAccess;
};

// Internal: reaching a task's state from the helpers of this library.
struct TaskAccess {
    static const std::shared_ptr<detail::StateBase>& StateOf(const TaskBase& task) {
        return task.state_;
    }
};

template <>
class Task<void> : public TaskBase {
public:
    class promise_type : public detail::PromiseBase {
    public:
        Task get_return_object() {
            auto state = std::make_shared<detail::TaskState<void>>();
            Attach(std::coroutine_handle<promise_type>::from_promise(*this), state);
            return Task(state);
        }
        void return_void() { static_cast<detail::TaskState<void>&>(State()).TrySetResult(); }
    };

    Task() = default;
    // Any task seen only for its completion (WhenAny, WhenAll, OnCompleted).
    Task(const TaskBase& task) : TaskBase(task) {}  // NOLINT: implicit, like a base

    explicit Task(std::shared_ptr<detail::StateBase> state) : TaskBase(std::move(state)) {}

    // Rethrows a fault, throws for a cancellation and for a running task.
    void Result() const;

    auto operator co_await() const { return detail::TaskAwaiter<detail::StateBase>(detail::RequireState(state_)); }
};

template <class T>
class Task : public TaskBase {
public:
    class promise_type : public detail::PromiseBase {
    public:
        Task get_return_object() {
            auto state = std::make_shared<detail::TaskState<T>>();
            Attach(std::coroutine_handle<promise_type>::from_promise(*this), state);
            return Task(state);
        }
        template <class U>
        void return_value(U&& value) {
            static_cast<detail::TaskState<T>&>(State()).TrySetResult(std::forward<U>(value));
        }
    };

    Task() = default;
    explicit Task(std::shared_ptr<detail::TaskState<T>> state) : TaskBase(std::move(state)) {}

    // The result of a completed task; rethrows a fault, throws for a
    // cancellation and for a running task.
    T& Result() const {
        Typed().RequireResult();
        return Typed().Result();
    }

    auto operator co_await() const { return detail::TaskAwaiter<detail::TaskState<T>>(TypedPtr()); }

private:
    std::shared_ptr<detail::TaskState<T>> TypedPtr() const {
        return std::static_pointer_cast<detail::TaskState<T>>(detail::RequireState(state_));
    }
    detail::TaskState<T>& Typed() const { return *TypedPtr(); }
};

}  // namespace hs::tasks
