#pragma once

#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"

namespace hs {

// The corners (and centre) of a camera's near clip plane, widened by a
// margin, in world space.
struct ClipPlanePoints {
    Vector3 LowerLeft;
    Vector3 LowerRight;
    Vector3 UpperLeft;
    Vector3 UpperRight;
    Vector3 Center;

    // Position, orientation, vertical field of view (degrees), aspect,
    // near plane and margin.
    static ClipPlanePoints Compute(Vector3 position, Quaternion orientation, float fieldOfView, float aspect,
                                   float nearPlane, float margin);
};

}  // namespace hs
