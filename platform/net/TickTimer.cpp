/*
 * Turns a delay into an absolute expiry tick and answers later questions by comparing that tick
 * with the runner's current one, so nothing has to be counted down.
 */
#include "platform/net/TickTimer.h"

#include <algorithm>
#include <cmath>

#include "platform/net/NetworkRunner.h"

namespace hs::net {

TickTimer TickTimer::CreateFromTicks(const NetworkRunner& runner, int ticks) {
    // A negative delay counts as zero, and the floor of 1 keeps the result off 0, which would read
    // as no timer.
    return TickTimer{std::max(1, runner.Tick() + std::max(0, ticks))};
}

TickTimer TickTimer::CreateFromSeconds(const NetworkRunner& runner, float seconds) {
    // A hair under whole ticks so that 0.5 s at 60 ticks is 30 ticks, not 31.
    double ticks = std::ceil(static_cast<double>(seconds) * runner.TickRate() - 1e-4);
    // At 60 ticks a second, 0.51 s is 30.6 ticks and rounds up to 31; a negative time becomes 0.
    return CreateFromTicks(runner, static_cast<int>(std::max(0.0, ticks)));
}

bool TickTimer::Expired(const NetworkRunner& runner) const { return IsRunning() && runner.Tick() >= TargetTick; }

bool TickTimer::ExpiredOrNotRunning(const NetworkRunner& runner) const { return !IsRunning() || Expired(runner); }

std::optional<int> TickTimer::RemainingTicks(const NetworkRunner& runner) const {
    if (!IsRunning()) return std::nullopt;
    return std::max(0, TargetTick - runner.Tick());
}

std::optional<float> TickTimer::RemainingTime(const NetworkRunner& runner) const {
    auto ticks = RemainingTicks(runner);
    if (!ticks) return std::nullopt;
    return static_cast<float>(*ticks) * runner.DeltaTime();
}

}  // namespace hs::net
