#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/tasks/TaskCompletionSource.h"

namespace hs::tasks {

namespace detail {
void RequireTasks(const std::vector<Task<void>>& tasks);

template <class T>
Task<T> TaskFromState(std::shared_ptr<StateBase> state) {
    if constexpr (std::is_void_v<T>) {
        return Task<void>(std::move(state));
    } else {
        return Task<T>(std::static_pointer_cast<TaskState<T>>(std::move(state)));
    }
}

template <class T>
std::vector<Task<void>> AsPlain(const std::vector<Task<T>>& tasks) {
    return std::vector<Task<void>>(tasks.begin(), tasks.end());
}
}  // namespace detail

// Completes, successfully, with the first of `tasks` to end in any way (the
// first in order among those already ended). The others keep running and
// are not observed.
template <class T>
Task<Task<T>> WhenAny(std::vector<Task<T>> tasks) {
    detail::RequireTasks(detail::AsPlain(tasks));
    TaskCompletionSource<Task<T>> source;
    for (const auto& task : tasks) {
        const auto& state = TaskAccess::StateOf(task);
        // Weak: the callback lives in the task's own state.
        std::weak_ptr<detail::StateBase> weak = state;
        state->OnEnd([source, weak]() mutable {
            if (auto ended = weak.lock()) source.TrySetResult(detail::TaskFromState<T>(std::move(ended)));
        });
    }
    return source.Task();
}

// Tasks of any result types; compare the winner with them by ==.
template <class... Ts>
    requires(sizeof...(Ts) >= 2)
Task<Task<void>> WhenAny(const Task<Ts>&... tasks) {
    return WhenAny(std::vector<Task<void>>{Task<void>(tasks)...});
}

namespace detail {
// Ends `source` once every task has ended: with the first fault in order
// (all faults count as observed), else cancelled if any was, else with
// `result()`.
template <class R, class MakeResult>
void EndWhenAll(std::vector<Task<void>> tasks, TaskCompletionSource<R> source, MakeResult makeResult) {
    RequireTasks(tasks);
    struct Join {
        std::vector<Task<void>> tasks;
        std::size_t pending;
        TaskCompletionSource<R> source;
        MakeResult makeResult;
    };
    auto join = std::make_shared<Join>(Join{tasks, tasks.size(), std::move(source), std::move(makeResult)});
    for (const auto& task : tasks) {
        TaskAccess::StateOf(task)->OnEnd([join] {
            if (--join->pending > 0) return;
            std::exception_ptr fault;
            bool canceled = false;
            for (const auto& t : join->tasks) {
                if (t.IsFaulted()) {
                    auto error = t.Exception();
                    if (!fault) fault = error;
                } else if (t.IsCanceled()) {
                    canceled = true;
                }
            }
            if (fault) {
                join->source.TrySetException(fault);
            } else if (canceled) {
                join->source.TrySetCanceled();
            } else if constexpr (std::is_void_v<R>) {
                join->source.TrySetResult();
            } else {
                join->source.TrySetResult(join->makeResult());
            }
            // Nothing keeps the tasks once the join has ended.
            join->tasks.clear();
        });
    }
}
}  // namespace detail

// Completes once every task has ended; see EndWhenAll for how it ends.
inline Task<void> WhenAll(std::vector<Task<void>> tasks) {
    TaskCompletionSource<void> source;
    auto task = source.Task();
    detail::EndWhenAll(std::move(tasks), std::move(source), [] {});
    return task;
}

template <class... Ts>
    requires(sizeof...(Ts) >= 1)
Task<void> WhenAll(const Task<Ts>&... tasks) {
    return WhenAll(std::vector<Task<void>>{Task<void>(tasks)...});
}

// The results in the order of `tasks`.
template <class T>
    requires(!std::is_void_v<T>)
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
    TaskCompletionSource<std::vector<T>> source;
    auto task = source.Task();
    detail::EndWhenAll(detail::AsPlain(tasks), std::move(source), [tasks] {
        std::vector<T> results;
        results.reserve(tasks.size());
        for (const auto& t : tasks) results.push_back(t.Result());
        return results;
    });
    return task;
}

}  // namespace hs::tasks
