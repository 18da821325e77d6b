#include "platform/core/Random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Exception.h"

namespace hs {

void Random::InitState(std::int32_t seed) {
    // Spread the seed over the four words the usual way (the constant of
    // the Mersenne Twister's initialisation), so nearby seeds diverge at once.
    constexpr std::uint32_t k = 1812433253u;
    state_.x = static_cast<std::uint32_t>(seed);
    state_.y = state_.x * k + 1;
    state_.z = state_.y * k + 1;
    state_.w = state_.z * k + 1;
}

void Random::SetState(const State& s) {
    // xorshift never leaves the all-zero state.
    if (s.x == 0 && s.y == 0 && s.z == 0 && s.w == 0) throw ArgumentException("The state must not be all zero.", "s");
    state_ = s;
}

std::uint32_t Random::NextUInt() {
    const std::uint32_t t = state_.x ^ (state_.x << 11);
    state_.x = state_.y;
    state_.y = state_.z;
    state_.z = state_.w;
    state_.w = state_.w ^ (state_.w >> 19) ^ t ^ (t >> 8);
    return state_.w;
}

int Random::Range(int min, int max) {
    // Spans are taken in 64 bits so that Range(INT_MIN, INT_MAX) does not overflow.
    if (min < max) {
        const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
        return static_cast<int>(min + static_cast<std::int64_t>(NextUInt() % span));
    }
    if (min > max) {
        const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(min) - max);
        return static_cast<int>(min - static_cast<std::int64_t>(NextUInt() % span));
    }
    return min;
}

float Random::value() {
    // 23 bits over 2^23 - 1 steps, so that both 0 and 1 come out exactly.
    constexpr std::uint32_t steps = (1u << 23) - 1;
    return static_cast<float>(NextUInt() & steps) / static_cast<float>(steps);
}

float Random::Range(float min, float max) {
    const float t = value();
    // Weighted this way the ends are exact at t = 0 and t = 1.
    const float r = min * (1.0f - t) + max * t;
    return std::clamp(r, std::min(min, max), std::max(min, max));
}

Vector2 Random::insideUnitCircle() {
    const float angle = value() * 2.0f * std::numbers::pi_v<float>;
    const float radius = std::sqrt(value());
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

Vector3 Random::onUnitSphere() {
    // Uniform height and angle give a uniform sphere (Archimedes).
    const float z = Range(-1.0f, 1.0f);
    const float angle = value() * 2.0f * std::numbers::pi_v<float>;
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(angle), r * std::sin(angle), z};
}

Vector3 Random::insideUnitSphere() {
    const Vector3 direction = onUnitSphere();
    const float radius = std::cbrt(value());
    return {direction.x * radius, direction.y * radius, direction.z * radius};
}

Quaternion Random::rotation() {
    // Shoemake's method: three uniform numbers to a uniform unit quaternion.
    const float u1 = value();
    const float a = value() * 2.0f * std::numbers::pi_v<float>;
    const float b = value() * 2.0f * std::numbers::pi_v<float>;
    const float s1 = std::sqrt(1.0f - u1);
    const float s2 = std::sqrt(u1);
    return {s1 * std::sin(a), s1 * std::cos(a), s2 * std::sin(b), s2 * std::cos(b)};
}

Color Random::ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax, float valueMin,
                       float valueMax, float alphaMin, float alphaMax) {
    const float h = Range(hueMin, hueMax);
    const float s = Range(saturationMin, saturationMax);
    const float v = Range(valueMin, valueMax);
    Color color = Color::HSVToRGB(h, s, v, true);
    color.a = Range(alphaMin, alphaMax);
    return color;
}

}  // namespace hs
