#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "platform/tasks/CancellationToken.h"
#include "platform/tasks/TaskCompletionSource.h"

namespace hs::tasks {

// An asynchronous lock of capacity one: waiters are let in one at a time,
// in the order they asked. Each entry comes with a release handle that
// gives the gate back when released or destroyed, on every path out of the
// code that holds it.
class AsyncGate {
public:
    class Releaser;

    AsyncGate();
    ~AsyncGate();
    AsyncGate(const AsyncGate&) = delete;
    AsyncGate& operator=(const AsyncGate&) = delete;

    // 1 while the gate is free, else 0.
    int CurrentCount() const;

    // Completes with the release handle once it is this caller's turn (at
    // once when the gate is free and nobody waits). A waiter whose token is
    // cancelled before its turn leaves the queue and its task is cancelled;
    // it never takes the gate. An already cancelled token gives a cancelled
    // task even when the gate is free.
    Task<Releaser> WaitAsync(CancellationToken token = {});

    struct State;

private:
    std::shared_ptr<State> state_;
};

class AsyncGate::Releaser {
public:
    Releaser() = default;
    explicit Releaser(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Releaser(Releaser&& other) noexcept = default;
    Releaser& operator=(Releaser&& other) noexcept;
    Releaser(const Releaser&) = delete;
    Releaser& operator=(const Releaser&) = delete;
    ~Releaser() { Release(); }

    bool Holds() const { return state_ != nullptr; }
    // Gives the gate to the next waiter, or frees it. Once only.
    void Release();

private:
    std::shared_ptr<State> state_;
};

}  // namespace hs::tasks
