#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hs {

// The phone's local date and time, from the World's clock and the
// device's UTC offset, and its form as a tick count (100 ns units since
// 1 January of year 1, local), which the preferences store as text.
class LocalTime {
public:
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerDay = TicksPerSecond * 86'400;
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;
    // 31 December 9999, 23:59:59.9999999.
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;

    static std::chrono::local_seconds Now();
    static std::chrono::local_seconds Midnight(std::chrono::local_seconds time);

    static std::int64_t ToTicks(std::chrono::local_seconds time);
    static std::chrono::local_seconds FromTicks(std::int64_t ticks);
    // Decimal digits with an optional sign, nothing else; a count outside
    // 0 .. MaxTicks is not a time either.
    static std::optional<std::int64_t> ParseTicks(std::string_view text);

    // "2026-01-02 18:30:00".
    static std::string Format(std::chrono::local_seconds time);
};

}  // namespace hs
