/*
 * Records haptic calls and works out from the clock whether a continuous haptic is still running;
 * no timer is involved.
 */
#include "platform/mobile/HapticServiceHeadless.h"

#include <cmath>
#include <memory>

#include "platform/engine/World.h"

namespace hs::mobile {

HapticServiceHeadless& HapticServiceHeadless::Of(engine::World& world) {
    if (auto* headless = dynamic_cast<HapticServiceHeadless*>(&Haptics::Of(world))) return *headless;
    auto service = std::make_shared<HapticServiceHeadless>(world.clock());
    HapticServiceHeadless& ref = *service;
    Haptics::Install(world, std::move(service));
    return ref;
}

void HapticServiceHeadless::PlayPreset(HapticPreset preset, bool vibrateFallback) {
    calls_.push_back({CallKind::Preset, preset, vibrateFallback});
}

void HapticServiceHeadless::PlayContinuous(float intensity, float sharpness, float durationSeconds,
                                           HapticPreset fallback) {
    // The record keeps the duration exactly as passed, before the next line turns NaN, infinite,
    // zero or negative values into 0.
    calls_.push_back({CallKind::Continuous, fallback, false, intensity, sharpness, durationSeconds});
    float duration = std::isfinite(durationSeconds) && durationSeconds > 0 ? durationSeconds : 0.0f;
    continuous_ = duration > 0;
    // A new haptic replaces the running one. Started at 10.0 for 0.5 seconds it ends at 10.5: it
    // plays at 10.4 and no longer at 10.5.
    continuousEnds_ = clock_.NowSeconds() + duration;
}

void HapticServiceHeadless::StopContinuous() {
    calls_.push_back({CallKind::Stop});
    // The end time may stay in the future, since the flag alone is enough to stop it.
    continuous_ = false;
}

std::vector<HapticPreset> HapticServiceHeadless::presetsPlayed() const {
    std::vector<HapticPreset> out;
    for (const Call& c : calls_)
        if (c.kind == CallKind::Preset) out.push_back(c.preset);
    return out;
}

bool HapticServiceHeadless::isContinuousPlaying() const { return continuous_ && clock_.NowSeconds() < continuousEnds_; }

}  // namespace hs::mobile
