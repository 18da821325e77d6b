#pragma once

#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

namespace hs::camera {

// Whom a virtual camera follows and looks at, copied as a value. Without a
// custom look-at target the camera looks at what it tracks.
struct CameraTarget {
    engine::Ref<engine::Transform> TrackingTarget;
    engine::Ref<engine::Transform> LookAtTarget;
    bool CustomLookAtTarget = false;

    engine::Transform* EffectiveLookAt() const {
        return CustomLookAtTarget ? LookAtTarget.Get() : TrackingTarget.Get();
    }
};

}  // namespace hs::camera
