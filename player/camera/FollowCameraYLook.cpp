/*
 * Awake records the follow point's resting height, and LateUpdate then eases local y toward that
 * height plus an offset taken from the controller's AimPitch. Without a controller nothing moves.
 */
#include "player/camera/FollowCameraYLook.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Mathf.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "player/ThirdPersonController.h"

namespace hs {

void FollowCameraYLook::Awake() {
    if (!thirdPersonController) thirdPersonController = GetComponentInParent<ThirdPersonController>(true);
    neutralLocalY = transform()->localPosition().y;
}

void FollowCameraYLook::LateUpdate() {
    ThirdPersonController* controller = thirdPersonController.Get();
    if (!controller) return;
    // The sine keeps the offset within `distance` either way: with the default 10, a pitch of 30
    // puts the target 5 below neutral.
    const float target = neutralLocalY + std::sin(-controller->AimPitch * Mathf::Deg2Rad) * distance;
    const float t = std::clamp(followSmoothSpeed * engine::Time::deltaTime(), 0.0f, 1.0f);
    Vector3 local = transform()->localPosition();
    local.y += (target - local.y) * t;
    transform()->SetLocalPosition(local);
}

}  // namespace hs
