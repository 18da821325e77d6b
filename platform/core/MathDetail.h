#pragma once

#include <cmath>
#include <cstddef>

#include "platform/core/Mathf.h"

// Pieces shared by the vector and colour types' sources; not for game code.
namespace hs::detail {

[[noreturn]] void ThrowBadIndex(const char* typeName);

template <class Owner, class T, std::size_t N>
T& Component(Owner& owner, T Owner::*const (&fields)[N], int index, const char* typeName) {
    if (index < 0 || index >= static_cast<int>(N)) ThrowBadIndex(typeName);
    return owner.*fields[index];
}
template <class Owner, class T, std::size_t N>
T Component(const Owner& owner, T Owner::*const (&fields)[N], int index, const char* typeName) {
    if (index < 0 || index >= static_cast<int>(N)) ThrowBadIndex(typeName);
    return owner.*fields[index];
}

// The same vector algorithms for Vector2, Vector3 and Vector4.
template <class V>
V Normalized(V v) {
    float mag = v.magnitude();
    return mag > V::kEpsilon ? v / mag : V();
}

template <class V>
V MoveTowards(V current, V target, float maxDistanceDelta) {
    V toVector = target - current;
    float sqDist = V::Dot(toVector, toVector);
    if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + toVector / std::sqrt(sqDist) * maxDistanceDelta;
}

template <class V>
V ClampMagnitude(V vector, float maxLength) {
    float sqrMag = V::Dot(vector, vector);
    if (sqrMag > maxLength * maxLength) return vector / std::sqrt(sqrMag) * maxLength;
    return vector;
}

template <class V>
V Project(V vector, V onNormal) {
    float sqrMag = V::Dot(onNormal, onNormal);
    if (sqrMag < Mathf::Epsilon) return V();
    return onNormal * (V::Dot(vector, onNormal) / sqrMag);
}

template <class V>
V Reflect(V inDirection, V inNormal) {
    return inNormal * (-2.0f * V::Dot(inNormal, inDirection)) + inDirection;
}

template <class V>
float Angle(V from, V to) {
    float denominator = std::sqrt(V::Dot(from, from) * V::Dot(to, to));
    if (denominator < V::kEpsilonNormalSqrt) return 0.0f;
    float dot = Mathf::Clamp(V::Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(dot) * Mathf::Rad2Deg;
}

// Coefficients of the critically damped spring for one step: omega and the
// cubic approximation of exp(-omega * deltaTime). Raises smoothTime to its floor.
struct SpringStep {
    float omega;
    float exp;
};
inline SpringStep SpringFor(float& smoothTime, float deltaTime) {
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    return {omega, 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x)};
}

// The critically damped spring of Mathf::SmoothDamp on a whole vector: the
// speed limit applies to the vector's length, not to each component.
template <class V>
V SmoothDamp(V current, V target, V& currentVelocity, float smoothTime, float maxSpeed, float deltaTime) {
    auto [omega, exp] = SpringFor(smoothTime, deltaTime);
    V change = current - target;
    V originalTo = target;

    float maxChange = maxSpeed * smoothTime;
    float sqrMag = V::Dot(change, change);
    if (sqrMag > maxChange * maxChange) change = change / std::sqrt(sqrMag) * maxChange;
    target = current - change;

    V temp = (currentVelocity + change * omega) * deltaTime;
    currentVelocity = (currentVelocity - temp * omega) * exp;
    V output = target + (change + temp) * exp;

    // Never overshoot; arriving stops the spring (see Mathf::SmoothDamp).
    if (V::Dot(originalTo - current, output - originalTo) > 0.0f) {
        output = originalTo;
        currentVelocity = V();
    }
    return output;
}

}  // namespace hs::detail
