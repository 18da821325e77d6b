#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace hs::tasks {

namespace detail {
// Shared by a source and all of its tokens, so a token outlives its source.
struct CancelState {
    bool canceled = false;
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, std::function<void()>> callbacks;
    // Owned by the state so that they live as long as any token.
    std::vector<std::shared_ptr<void>> keepAlive;
    // The pending CancelAfter timer, if any.
    std::function<void()> cancelTimer;

    ~CancelState();
    void Cancel();
};
}  // namespace detail

// Undoes a Register when disposed or destroyed. Move-only.
class [[nodiscard]] CancellationTokenRegistration {
public:
    CancellationTokenRegistration() = default;
    CancellationTokenRegistration(std::weak_ptr<detail::CancelState> state, std::uint64_t id)
        : state_(std::move(state)), id_(id) {}
    CancellationTokenRegistration(CancellationTokenRegistration&& other) noexcept;
    CancellationTokenRegistration& operator=(CancellationTokenRegistration&& other) noexcept;
    ~CancellationTokenRegistration() { Dispose(); }

    // The callback will not run after this (unless it is running now).
    void Dispose();

private:
    std::weak_ptr<detail::CancelState> state_;
    std::uint64_t id_ = 0;
};

// A view of a cancellation request. The default token is never cancelled.
class CancellationToken {
public:
    CancellationToken() = default;
    explicit CancellationToken(std::shared_ptr<detail::CancelState> state) : state_(std::move(state)) {}

    static CancellationToken None() { return {}; }

    bool CanBeCanceled() const { return state_ != nullptr; }
    bool IsCancellationRequested() const { return state_ && state_->canceled; }
    // Throws OperationCanceledException once cancellation is requested.
    void ThrowIfCancellationRequested() const;

    // `callback` runs inside Cancel (at once, here, if already cancelled).
    CancellationTokenRegistration Register(std::function<void()> callback) const;

    friend bool operator==(const CancellationToken& a, const CancellationToken& b) {
        return a.state_ == b.state_;
    }

private:
    std::shared_ptr<detail::CancelState> state_;
};

}  // namespace hs::tasks
