/*
 * Converts between whole local seconds and tick counts, and reads and prints them. Now shifts the
 * UTC clock by the device's offset, so its results are wall-clock values and not instants in UTC.
 */
#include "services/LocalTime.h"

#include <charconv>
#include <cstdio>

#include "platform/engine/World.h"

namespace hs {

using namespace std::chrono;

local_seconds LocalTime::Now() {
    engine::World& world = engine::World::Current();
    std::int64_t utcSeconds = world.clock().UtcUnixMilliseconds() / 1000;
    std::int64_t local = utcSeconds + static_cast<std::int64_t>(world.application().utcOffsetMinutes) * 60;
    return local_seconds(seconds(local));
}

// Rounds down to the start of the day, also for times before 1970.
local_seconds LocalTime::Midnight(local_seconds time) { return floor<days>(time); }

std::int64_t LocalTime::ToTicks(local_seconds time) {
    return time.time_since_epoch().count() * TicksPerSecond + UnixEpochTicks;
}

local_seconds LocalTime::FromTicks(std::int64_t ticks) {
    std::int64_t sinceEpoch = ticks - UnixEpochTicks;
    std::int64_t secondsSinceEpoch = sinceEpoch / TicksPerSecond;
    // Integer division rounds toward zero, so times before 1970 need one second less to round
    // down: one tick before the epoch gives quotient 0 and remainder -1, hence second -1.
    if (sinceEpoch % TicksPerSecond < 0) --secondsSinceEpoch;
    return local_seconds(seconds(secondsSinceEpoch));
}

std::optional<std::int64_t> LocalTime::ParseTicks(std::string_view text) {
    // from_chars accepts a minus sign but no plus, so the plus is removed here. "+-5" then parses
    // as -5 and fails the range test.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses trailing text: "12a" stops after the 2.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < 0 || value > MaxTicks) return std::nullopt;
    return value;
}

std::string LocalTime::Format(local_seconds time) {
    local_days day = floor<days>(time);
    year_month_day date(day);
    hh_mm_ss<seconds> clock(time - day);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02lld:%02lld:%02lld", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<long long>(clock.hours().count()), static_cast<long long>(clock.minutes().count()),
                  static_cast<long long>(clock.seconds().count()));
    return text;
}

}  // namespace hs
