#pragma once

#include "platform/core/Vector3.h"

namespace hs {

// What the local camera adds to each input record: its yaw and pitch in
// degrees and, when it has one, the aim ray.
struct LocalCameraAim {
    float yaw = 0;
    float pitch = 0;
    bool hasAimRay = false;
    Vector3 aimRayOrigin;
    Vector3 aimRayDirection;
};

// The local camera's side of the input poll: the camera input provider of
// the local rig answers it, or whatever stands in for a person's eyes.
class ILocalCameraAimSource {
public:
    virtual ~ILocalCameraAimSource() = default;
    virtual LocalCameraAim GetLocalCameraAim() const = 0;
};

}  // namespace hs
