#pragma once

#include <memory>
#include <string>

namespace hs::engine {
class World;
}

namespace hs::mobile {

// The device haptics service's preset numbers.
enum class HapticPreset {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    RigidImpact = 7,
    SoftImpact = 8,
    None = 9,
};
std::string ToString(HapticPreset preset);

// Haptic feedback as the game uses it. Whether the device can play a
// continuous haptic, and what it plays instead, is the service's decision.
class HapticService {
public:
    virtual ~HapticService() = default;

    // `vibrateFallback`: on a device without haptics, a plain vibration
    // instead of nothing.
    virtual void PlayPreset(HapticPreset preset, bool vibrateFallback) = 0;
    // Intensity and sharpness 0..1; `fallback` is played by devices without
    // continuous haptics (None for nothing).
    virtual void PlayContinuous(float intensity, float sharpness, float durationSeconds, HapticPreset fallback) = 0;
    virtual void StopContinuous() = 0;
};

// The haptics service of a World (a headless recorder unless another was
// installed).
class Haptics {
public:
    static HapticService& Of(engine::World& world);
    static void Install(engine::World& world, std::shared_ptr<HapticService> service);
};

}  // namespace hs::mobile
