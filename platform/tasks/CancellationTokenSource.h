#pragma once

#include <chrono>
#include <initializer_list>
#include <memory>

#include "platform/tasks/CancellationToken.h"

namespace hs::tasks {

// Requests cancellation of the operations that hold its tokens. Copies share
// one request. Releasing every copy leaves the tokens valid; they are then
// cancelled only by a pending CancelAfter or a linked parent.
class CancellationTokenSource {
public:
    CancellationTokenSource();

    // A source that is also cancelled when any of `tokens` is.
    static CancellationTokenSource CreateLinkedTokenSource(std::initializer_list<CancellationToken> tokens);

    CancellationToken Token() const { return CancellationToken(state_); }
    bool IsCancellationRequested() const { return state_->canceled; }

    // Runs the registered callbacks now, in registration order; a callback
    // that throws is logged and the others still run. Later calls do nothing.
    void Cancel();
    // Cancels after `delay` of real time on the current scheduler's clock,
    // replacing an earlier CancelAfter. Throws InvalidOperationException
    // without a current scheduler.
    void CancelAfter(std::chrono::microseconds delay);
    void CancelAfter(int milliseconds) { CancelAfter(std::chrono::milliseconds(milliseconds)); }

private:
    std::shared_ptr<detail::CancelState> state_;
};

}  // namespace hs::tasks
