#pragma once

namespace hs {

// A budget that refills at a steady rate up to a cap: a burst of `capacity`
// at once, then `perSecond` on average. Times are seconds on any clock that
// never goes back; the bucket starts full.
class TokenBucket {
public:
    TokenBucket(double capacity, double perSecond);

    // Takes `amount` when that much is left at `now`; otherwise takes
    // nothing and answers false.
    bool TryTake(double now, double amount = 1);
    double Available(double now) const;

private:
    double capacity_;
    double perSecond_;
    double tokens_;
    double countedAt_ = 0;
    bool counted_ = false;
};

}  // namespace hs
