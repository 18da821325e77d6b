#pragma once

#include <cstdint>

namespace hs {

// The only source of time in the game and the platform. Monotonic time drives
// delays and frames; UTC time (from the same clock) stamps records.
class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic, microseconds since an arbitrary origin.
    virtual std::int64_t NowMicroseconds() const = 0;
    virtual std::int64_t UtcUnixMilliseconds() const = 0;

    double NowSeconds() const { return static_cast<double>(NowMicroseconds()) / 1e6; }
    std::int64_t UtcUnixSeconds() const;
};

// Time moves only when a test (or the Sim) says so. UTC moves with it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::int64_t utcUnixMilliseconds = 1767225600000);  // 2026-01-01T00:00:00Z

    std::int64_t NowMicroseconds() const override { return now_; }
    std::int64_t UtcUnixMilliseconds() const override { return utcOriginMs_ + now_ / 1000; }

    void AdvanceMicroseconds(std::int64_t us);
    void AdvanceSeconds(double seconds);
    void AdvanceMilliseconds(std::int64_t ms) { AdvanceMicroseconds(ms * 1000); }
    // Moves the wall clock only (a user changing the phone's date).
    void SetUtcUnixMilliseconds(std::int64_t ms) { utcOriginMs_ = ms - now_ / 1000; }

private:
    std::int64_t now_ = 0;
    std::int64_t utcOriginMs_;
};

class SystemClock final : public Clock {
public:
    std::int64_t NowMicroseconds() const override;
    std::int64_t UtcUnixMilliseconds() const override;
};

}  // namespace hs
