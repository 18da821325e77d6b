/*
 * Turns raw clock readings into UTC seconds, a manually advanced time and the system's own time.
 * The manual clock's other advances end in AdvanceMicroseconds, so one check there keeps its
 * counter from going back.
 */
#include "platform/core/Clock.h"

#include <chrono>
#include <cmath>

#include "platform/core/Exception.h"

namespace hs {

std::int64_t Clock::UtcUnixSeconds() const {
    std::int64_t ms = UtcUnixMilliseconds();
    // Rounds down on both sides of 1970, where plain division would round toward zero: -1 ms gives
    // -((1 + 999) / 1000) = -1, not 0.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

ManualClock::ManualClock(std::int64_t utcUnixMilliseconds) : utcOriginMs_(utcUnixMilliseconds) {}

void ManualClock::AdvanceMicroseconds(std::int64_t us) {
    if (us < 0) throw ArgumentOutOfRangeException("us", "Time cannot move backwards.");
    now_ += us;
}

void ManualClock::AdvanceSeconds(double seconds) {
    // The negated comparison also rejects NaN, and isfinite rejects infinity before llround, which
    // has no valid result for it.
    if (!(seconds >= 0) || !std::isfinite(seconds))
        throw ArgumentOutOfRangeException("seconds", "Time cannot move backwards.");
    AdvanceMicroseconds(static_cast<std::int64_t>(std::llround(seconds * 1e6)));
}

std::int64_t SystemClock::NowMicroseconds() const {
    using namespace std::chrono;
    // steady_clock is not moved by changes to the system date, unlike the system_clock used for
    // UTC.
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t SystemClock::UtcUnixMilliseconds() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace hs
