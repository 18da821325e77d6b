#include "platform/net/NetworkCharacterController.h"

#include "platform/engine/Transform.h"

namespace hs::net {

void NetworkCharacterController::Teleport(std::optional<Vector3> position, std::optional<Quaternion> rotation) {
    if (!CanWriteState()) return;
    NetworkObject* object = Object();
    engine::Transform* target = object ? object->transform() : transform();
    if (position) target->SetPosition(*position);
    if (rotation) target->SetRotation(*rotation);
    NetWrite().Velocity = Vector3{};
}

}  // namespace hs::net
