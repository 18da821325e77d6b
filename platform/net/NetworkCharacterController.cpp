/*
 * Writes the replicated velocity and teleports the object, keeping non-finite numbers out of both.
 */
#include "platform/net/NetworkCharacterController.h"

#include <cmath>

#include "platform/engine/Transform.h"

namespace hs::net {

namespace {
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
}  // namespace

void NetworkCharacterController::SetVelocity(Vector3 velocity) {
    NetWrite().Velocity = Finite(velocity) ? velocity : Vector3{};
}

void NetworkCharacterController::Teleport(std::optional<Vector3> position, std::optional<Quaternion> rotation) {
    // Needed before the transform is touched: NetWrite diverts a refused write to scratch, but
    // nothing here would hold back SetPosition.
    if (!CanWriteState()) return;
    // Both values are checked before either is applied, so a bad rotation also blocks a good
    // position.
    if ((position && !Finite(*position)) || (rotation && !Finite(*rotation))) return;
    NetworkObject* object = Object();
    engine::Transform* target = object ? object->transform() : transform();
    if (position) target->SetPosition(*position);
    if (rotation) target->SetRotation(*rotation);
    NetWrite().Velocity = Vector3{};
}

}  // namespace hs::net
