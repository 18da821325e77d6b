#pragma once

#include "platform/core/Vector3.h"

namespace hs {

// A half-line; the direction is kept unit length (zero stays zero).
struct Ray {
    Vector3 origin;

    constexpr Ray() = default;
    Ray(Vector3 origin_, Vector3 direction_) : origin(origin_), direction_(direction_.normalized()) {}

    const Vector3& direction() const { return direction_; }
    void SetDirection(Vector3 direction) { direction_ = direction.normalized(); }

    Vector3 GetPoint(float distance) const { return origin + direction_ * distance; }

private:
    Vector3 direction_;
};

}  // namespace hs
