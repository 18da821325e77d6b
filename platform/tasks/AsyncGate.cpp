/*
 * Lets one holder at a time through and queues the others in order of arrival. WaitAsync returns a
 * finished task when the gate is free, or one that finishes when an earlier holder's Releaser
 * passes the gate on. Gate and Releasers share the state, while cancellation callbacks refer to it
 * only weakly. The state takes no lock, so calls on it must not overlap across threads.
 */
#include "platform/tasks/AsyncGate.h"

#include <utility>

namespace hs::tasks {

struct AsyncGate::State : std::enable_shared_from_this<State> {
    struct Waiter {
        std::uint64_t id;
        TaskCompletionSource<Releaser> source;
        CancellationTokenRegistration registration;
    };

    bool taken = false;
    // Lets a cancellation callback find its own waiter however the queue has shifted since.
    std::uint64_t nextId = 1;
    std::deque<Waiter> waiters;

    void Release() {
        if (waiters.empty()) {
            taken = false;
            return;
        }
        // The gate passes straight to the first waiter; it stays taken.
        Waiter next = std::move(waiters.front());
        waiters.pop_front();
        // The waiter has left the queue and dropped its registration before its task completes, so
        // a later cancellation cannot reach it.
        next.registration.Dispose();
        // shared_from_this needs the state to be owned by a shared_ptr, as the gate's constructor
        // makes it.
        next.source.TrySetResult(Releaser(shared_from_this()));
    }

    void Cancel(std::uint64_t id) {
        for (auto it = waiters.begin(); it != waiters.end(); ++it) {
            if (it->id != id) continue;
            // Moved out and erased before its task is cancelled, so code resumed by that finds a
            // queue without it.
            Waiter gone = std::move(*it);
            waiters.erase(it);
            gone.source.TrySetCanceled();
            return;
        }
    }
};

AsyncGate::AsyncGate() : state_(std::make_shared<State>()) {}
// Holders and waiters keep the state: a released handle still reaches the
// next waiter after the gate object is gone.
AsyncGate::~AsyncGate() = default;

int AsyncGate::CurrentCount() const { return state_->taken ? 0 : 1; }

Task<AsyncGate::Releaser> AsyncGate::WaitAsync(CancellationToken token) {
    TaskCompletionSource<Releaser> source;
    if (token.IsCancellationRequested()) {
        source.SetCanceled();
        return source.Task();
    }
    // Waiters exist only while the gate is taken, because Release hands it on without freeing it.
    // A newcomer therefore cannot overtake the queue.
    if (!state_->taken && state_->waiters.empty()) {
        state_->taken = true;
        source.SetResult(Releaser(state_));
        return source.Task();
    }
    std::uint64_t id = state_->nextId++;
    state_->waiters.push_back(State::Waiter{id, source, {}});
    // The state holds the registration through its waiter, so a strong capture in the callback
    // could keep the state alive in a cycle.
    std::weak_ptr<State> weak = state_;
    state_->waiters.back().registration = token.Register([weak, id] {
        if (auto state = weak.lock()) state->Cancel(id);
    });
    return source.Task();
}

AsyncGate::Releaser& AsyncGate::Releaser::operator=(Releaser&& other) noexcept {
    if (this != &other) {
        // The gate held so far is released before the new one is taken over; otherwise it would
        // stay taken with no Releaser left to free it.
        Release();
        state_ = std::move(other.state_);
    }
    return *this;
}

void AsyncGate::Releaser::Release() {
    // The handle is emptied first, so a second Release does nothing instead of letting another
    // waiter in beside the current holder.
    if (auto state = std::exchange(state_, nullptr)) state->Release();
}

}  // namespace hs::tasks
