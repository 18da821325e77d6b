/*
 * Builds the near-plane rectangle from the camera's pose and lens: the centre lies n ahead, and
 * the corners are offset along the rotated right and up axes.
 */
#include "player/camera/ClipPlanePoints.h"

#include <cmath>

#include "platform/core/Mathf.h"

namespace hs {

ClipPlanePoints ClipPlanePoints::Compute(Vector3 p, Quaternion q, float fov, float aspect, float n, float m) {
    const Vector3 forward = q * Vector3::forward;
    const Vector3 right = q * Vector3::right;
    const Vector3 up = q * Vector3::up;
    ClipPlanePoints points;
    points.Center = p + forward * n;
    const float h = std::tan(fov * 0.5f * Mathf::Deg2Rad) * n;
    // The margin is added after the aspect is applied, so it is equally wide on both axes: h 0.06,
    // aspect 2 and m 0.05 give w 0.17 and v 0.11.
    const float w = h * aspect + m;
    const float v = h + m;
    points.LowerLeft = points.Center - right * w - up * v;
    points.LowerRight = points.Center + right * w - up * v;
    points.UpperLeft = points.Center - right * w + up * v;
    points.UpperRight = points.Center + right * w + up * v;
    return points;
}

}  // namespace hs
