/*
 * Keeps a token count that is brought up to date when it is read or drawn from, with no timer.
 */
#include "platform/core/TokenBucket.h"

#include <algorithm>

namespace hs {

TokenBucket::TokenBucket(double capacity, double perSecond)
    : capacity_(std::max(0.0, capacity)), perSecond_(std::max(0.0, perSecond)), tokens_(capacity_) {}

double TokenBucket::Available(double now) const {
    if (!counted_) return tokens_;
    // A clock that stepped back refills nothing.
    const double elapsed = std::max(0.0, now - countedAt_);
    return std::min(capacity_, tokens_ + elapsed * perSecond_);
}

bool TokenBucket::TryTake(double now, double amount) {
    tokens_ = Available(now);
    // The stored time never moves back, so seconds already counted are not refilled twice after a
    // clock steps back.
    countedAt_ = std::max(now, counted_ ? countedAt_ : now);
    counted_ = true;
    if (amount > tokens_) return false;
    tokens_ -= amount;
    return true;
}

}  // namespace hs
