/*
 * Files callbacks against a cancellation request and runs them when it comes. Register stores each
 * under a fresh id in the shared state, Cancel sets the flag and runs what is stored, and a
 * registration takes its own id back out through a weak pointer.
 */
#include "platform/tasks/CancellationToken.h"

#include <utility>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"

namespace hs::tasks {

namespace detail {

CancelState::~CancelState() {
    if (cancelTimer) cancelTimer();
}

void CancelState::Cancel() {
    if (canceled) return;
    // Set before the callbacks run: a nested Cancel then returns at once, and a Register made by a
    // callback runs its callback immediately instead of storing it.
    canceled = true;
    if (cancelTimer) std::exchange(cancelTimer, nullptr)();
    // Taken out first: a callback may dispose registrations, its own included.
    auto pending = std::move(callbacks);
    callbacks.clear();
    for (auto& [id, callback] : pending) {
        try {
            callback();
        } catch (...) {
            Log::Exception(std::current_exception(), "Cancellation callback");
        }
    }
}

}  // namespace detail

CancellationTokenRegistration::CancellationTokenRegistration(CancellationTokenRegistration&& other) noexcept
    : state_(std::move(other.state_)), id_(std::exchange(other.id_, 0)) {}

CancellationTokenRegistration& CancellationTokenRegistration::operator=(
    CancellationTokenRegistration&& other) noexcept {
    if (this != &other) {
        // Overwriting the id alone would leave the old callback stored with nothing able to remove
        // it.
        Dispose();
        state_ = std::move(other.state_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void CancellationTokenRegistration::Dispose() {
    // Ids start at 1, so 0 matches no entry.
    if (auto state = state_.lock()) state->callbacks.erase(id_);
    state_.reset();
    id_ = 0;
}

void CancellationToken::ThrowIfCancellationRequested() const {
    if (IsCancellationRequested()) throw OperationCanceledException("The operation was canceled.");
}

CancellationTokenRegistration CancellationToken::Register(std::function<void()> callback) const {
    if (!callback) throw ArgumentNullException("callback");
    if (!state_) return {};
    if (state_->canceled) {
        callback();
        return {};
    }
    std::uint64_t id = state_->nextId++;
    state_->callbacks.emplace(id, std::move(callback));
    return CancellationTokenRegistration(state_, id);
}

}  // namespace hs::tasks
