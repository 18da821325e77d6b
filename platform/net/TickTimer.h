#pragma once

#include <cstdint>
#include <optional>

namespace hs::net {

class NetworkRunner;

// A timer on the network tick: one word, the tick at which it expires, 0 for
// none. Host and clients read it against their runner's tick.
struct TickTimer {
    std::int32_t TargetTick = 0;

    static TickTimer None() { return {}; }
    // Expires `seconds` after the runner's current tick (rounded up to a tick).
    static TickTimer CreateFromSeconds(const NetworkRunner& runner, float seconds);
    static TickTimer CreateFromTicks(const NetworkRunner& runner, int ticks);

    bool IsRunning() const { return TargetTick != 0; }
    // False for none.
    bool Expired(const NetworkRunner& runner) const;
    bool ExpiredOrNotRunning(const NetworkRunner& runner) const;
    // Seconds left (0 once expired); empty for none.
    std::optional<float> RemainingTime(const NetworkRunner& runner) const;
    std::optional<int> RemainingTicks(const NetworkRunner& runner) const;

    friend bool operator==(TickTimer a, TickTimer b) = default;
};

}  // namespace hs::net
