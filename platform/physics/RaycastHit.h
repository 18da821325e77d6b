#pragma once

#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"

namespace hs::engine {
class GameObject;
class Transform;
}  // namespace hs::engine

namespace hs::physics {

class Collider;

// One hit of a ray or shape cast, in world space. Read it at once: the
// collider pointer is not kept across frames.
//
// A shape cast that started inside the collider reports it at distance 0
// with a zero point and the normal opposite the sweep direction.
struct RaycastHit {
    Vector3 point;
    Vector3 normal;     // unit length, facing the caster
    float distance = 0; // along the direction, from the origin
    Collider* collider = nullptr;

    // On a MeshCollider: the triangle (index into its triangles / 3), the
    // weights of its three vertices at the point and the blended texture
    // coordinate. -1, zero and zero on every other collider.
    int triangleIndex = -1;
    Vector3 barycentricCoordinate;
    Vector2 textureCoord;

    engine::Transform* transform() const;
    engine::GameObject* gameObject() const;
};

}  // namespace hs::physics
