#pragma once

#include <vector>

#include "platform/core/Clock.h"
#include "platform/mobile/HapticService.h"

namespace hs::engine {
class World;
}

namespace hs::mobile {

// Haptics without a device: every call is recorded for tests to read, and a
// continuous haptic runs until stopped or until its duration has passed on
// the clock.
class HapticServiceHeadless final : public HapticService {
public:
    enum class CallKind { Preset, Continuous, Stop };
    struct Call {
        CallKind kind;
        HapticPreset preset = HapticPreset::None;  // the preset, or the fallback of a continuous one
        bool vibrateFallback = false;
        float intensity = 0;
        float sharpness = 0;
        float durationSeconds = 0;
    };

    explicit HapticServiceHeadless(const Clock& clock) : clock_(clock) {}

    // The headless service of a World, installing one if another kind is
    // there (tests).
    static HapticServiceHeadless& Of(engine::World& world);

    void PlayPreset(HapticPreset preset, bool vibrateFallback) override;
    void PlayContinuous(float intensity, float sharpness, float durationSeconds, HapticPreset fallback) override;
    void StopContinuous() override;

    const std::vector<Call>& calls() const { return calls_; }
    std::vector<HapticPreset> presetsPlayed() const;
    bool isContinuousPlaying() const;
    void Clear() { calls_.clear(); }

private:
    const Clock& clock_;
    std::vector<Call> calls_;
    bool continuous_ = false;
    double continuousEnds_ = 0;
};

}  // namespace hs::mobile
