#pragma once

#include <memory>

#include <btBulletCollisionCommon.h>

#include "platform/core/Vector3.h"

namespace hs::physics::detail {

// Bullet's boxes keep a collision margin inside their extents; a margin
// larger than the thinnest half extent would turn the box inside out.
std::unique_ptr<btBoxShape> MakeBox(Vector3 halfExtents);

// A capsule of whole height `height` (caps included) and `radius` along
// axis 0, 1 or 2; a height below twice the radius makes a sphere.
std::unique_ptr<btConvexShape> MakeCapsule(float radius, float height, int axis);

// Largest magnitude of a scale's components, and of the two that are not
// `axis`.
float MaxAbs(Vector3 v);
float MaxAbsOff(Vector3 v, int axis);

}  // namespace hs::physics::detail
