#include "player/StandHeightCheck.h"

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/Transform.h"

namespace hs {

bool StandHeightCheck::CanStandUp() {
    const Vector3 center = transform()->position();
    const Vector3 up = transform()->rotation() * Vector3::up;
    const float distance = checkDistance + skin;
    const int count = physics::Physics::CapsuleCastNonAlloc(center, center, castRadius, up, hits, distance,
                                                            obstructionMask, physics::QueryTriggerInteraction::Ignore);
    // The cast starts inside the character's own capsule, which it always
    // reports: that one hit alone is no obstruction.
    const physics::CharacterController* own = characterController.Get();
    const bool onlyOwn = count == 1 && own != nullptr && hits[0].gameObject() == own->gameObject();
    const bool canStand = count == 0 || onlyOwn;
    Log::Info(Format("CanStandUp: {0}, Center: ({1:F2}, {2:F2}, {3:F2}), CheckDistance: {4}, HitCount: {5}", canStand,
                     center.x, center.y, center.z, distance, count));
    return canStand;
}

}  // namespace hs
