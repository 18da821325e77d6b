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

// What the two near-plane collisions share: their distances and speeds
// (metres, per second), the distance they hold now, and the last frame's
// figures kept for drawing.
struct NearClipCollisionSettings {
    float clipPlaneMargin = 0.05f;
    float collisionOffset = 0.2f;
    float minDistance = 0.2f;
    float collisionInSpeed = 20;
    float collisionOutSpeed = 8;

    float currentDistance = 0;
    Vector3 lastPivot, lastDesired, lastFinal;
    ClipPlanePoints lastClipPoints;

    void Trace(Vector3 pivot, Vector3 desired, Vector3 final, const ClipPlanePoints& points) {
        lastPivot = pivot;
        lastDesired = desired;
        lastFinal = final;
        lastClipPoints = points;
    }
};

}  // namespace hs
