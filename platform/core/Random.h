#pragma once

#include <cstdint>

#include "platform/core/Color.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"

namespace hs {

// Seedable, deterministic generator for game play (xorshift128). The engine
// keeps one per World, so peers in one process never share a sequence and a
// seeded run replays exactly. Not for secrets: see SecureRandom.
class Random {
public:
    struct State {
        std::uint32_t x, y, z, w;
        bool operator==(const State&) const = default;
    };

    // Seed 0 until the owner seeds it.
    Random() { InitState(0); }
    explicit Random(std::int32_t seed) { InitState(seed); }

    void InitState(std::int32_t seed);
    State state() const { return state_; }
    void SetState(const State& s);

    // [min, max): never max. max == min gives min; max < min gives a value in
    // (max, min], mirrored the same way.
    int Range(int min, int max);
    // Both ends included, either order.
    float Range(float min, float max);
    // [0, 1], both ends included.
    float value();

    // Uniform over the area or volume (not denser at the centre).
    Vector2 insideUnitCircle();
    Vector3 insideUnitSphere();
    Vector3 onUnitSphere();
    // Uniform over all rotations; both names give the same distribution.
    Quaternion rotation();
    Quaternion rotationUniform() { return rotation(); }

    // Hue, saturation, value and alpha each uniform in its range (all 0..1),
    // drawn in that order.
    Color ColorHSV(float hueMin = 0.0f, float hueMax = 1.0f, float saturationMin = 0.0f, float saturationMax = 1.0f,
                   float valueMin = 0.0f, float valueMax = 1.0f, float alphaMin = 1.0f, float alphaMax = 1.0f);

    // The next raw 32 bits.
    std::uint32_t NextUInt();

private:
    State state_{};
};

}  // namespace hs
