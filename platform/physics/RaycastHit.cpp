/*
 * Reaches the hit object's transform and game object through its collider, giving null when there
 * is none.
 */
#include "platform/physics/RaycastHit.h"

#include "platform/physics/Collider.h"

namespace hs::physics {

engine::Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

engine::GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }

}  // namespace hs::physics
