#pragma once

#include <chrono>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/tasks/CancellationTokenSource.h"
#include "platform/tasks/Delay.h"
#include "platform/tasks/WhenAny.h"

namespace hs::tasks {

// Races `task` against a delay of real time. When the delay wins it throws
// TimeoutException(message); `task` is neither cancelled nor observed and
// keeps running (a later fault of it is logged as unobserved). Otherwise it
// ends as `task` did: its result, its fault or its cancellation.
template <class T>
Task<T> WithTimeoutMessage(Task<T> task, std::chrono::microseconds timeout, std::string message) {
    CancellationTokenSource stopDelay;
    Task<void> delay = Delay(timeout, stopDelay.Token());
    // Built apart from the co_await: g++ 12 cannot keep an initializer
    // list's array alive across a suspension.
    Task<Task<void>> race = WhenAny(Task<void>(task), delay);
    Task<void> winner = co_await race;
    if (winner != task) throw TimeoutException(message);
    stopDelay.Cancel();
    if constexpr (std::is_void_v<T>) {
        co_await task;
    } else {
        T result = co_await task;
        co_return result;
    }
}

// As WithTimeoutMessage; the message is "<operation> timed out.".
template <class T>
Task<T> WithTimeout(Task<T> task, std::chrono::microseconds timeout, std::string operation) {
    return WithTimeoutMessage(std::move(task), timeout, std::move(operation) + " timed out.");
}

}  // namespace hs::tasks
