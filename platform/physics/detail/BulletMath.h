#pragma once

#include <cmath>

#include <btBulletCollisionCommon.h>

#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"

// Bullet's vectors and quaternions use the same component formulas as ours,
// so a left-handed pose passes through unchanged.
namespace hs::physics::detail {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline btTransform ToBt(Vector3 position, Quaternion rotation) { return btTransform(ToBt(rotation), ToBt(position)); }

inline bool Finite(float f) { return std::isfinite(f); }
inline bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool Finite(Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace hs::physics::detail
