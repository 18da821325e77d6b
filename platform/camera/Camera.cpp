/*
 * Projects points between world, viewport and screen space with a perspective model built from the
 * transform's pose, the vertical field of view and the aspect. Forward projection goes from world
 * through viewport to pixels; the way back goes through viewport to a camera-space direction,
 * which becomes a ray or a point. Both ways share TanHalfFov and aspect, so a change to one must
 * be matched in the other for round trips to agree.
 */
#include "platform/camera/Camera.h"

#include <cmath>

#include "platform/core/Mathf.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

namespace hs::camera {

int Camera::pixelWidth() const {
    const int w = world().input().screenWidth();
    return w > 0 ? w : kFallbackWidth;
}

int Camera::pixelHeight() const {
    const int h = world().input().screenHeight();
    return h > 0 ? h : kFallbackHeight;
}

float Camera::aspect() const {
    // Zero or less means no override, so the ratio follows the screen, 1920 / 1080 or about 1.78
    // on the fallback size.
    if (aspect_ > 0) return aspect_;
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

float Camera::TanHalfFov() const { return std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad); }

Vector3 Camera::WorldToViewportPoint(Vector3 position) const {
    const Vector3 local = Quaternion::Inverse(transform()->rotation()) * (position - transform()->position());
    const float depth = local.z;
    // Keeps the divisor away from zero without changing its sign. Behind the camera it is
    // negative, so x and y come out mirrored; callers tell by the z returned, which is the
    // unadjusted depth.
    const float scale = std::abs(depth) > 1e-6f ? depth : (depth < 0 ? -1e-6f : 1e-6f);
    const float ndcX = local.x / (scale * TanHalfFov() * aspect());
    const float ndcY = local.y / (scale * TanHalfFov());
    return {(ndcX + 1) * 0.5f, (ndcY + 1) * 0.5f, depth};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 p) const {
    return {p.x * static_cast<float>(pixelWidth()), p.y * static_cast<float>(pixelHeight()), p.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 p) const {
    return {p.x / static_cast<float>(pixelWidth()), p.y / static_cast<float>(pixelHeight()), p.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 position) const {
    return ViewportToScreenPoint(WorldToViewportPoint(position));
}

Vector3 Camera::ViewDirection(Vector2 viewport) const {
    const float t = TanHalfFov();
    return {(viewport.x * 2 - 1) * t * aspect(), (viewport.y * 2 - 1) * t, 1};
}

Ray Camera::ViewportPointToRay(Vector3 position) const {
    const Vector3 local = ViewDirection({position.x, position.y});
    const Quaternion rotation = transform()->rotation();
    // The direction has z = 1, so scaling it by nearClipPlane lands exactly on the near plane.
    return Ray(transform()->position() + rotation * (local * nearClipPlane), rotation * local);
}

Ray Camera::ScreenPointToRay(Vector3 position) const { return ViewportPointToRay(ScreenToViewportPoint(position)); }

Vector3 Camera::ScreenToWorldPoint(Vector3 position) const {
    const Vector3 viewport = ScreenToViewportPoint(position);
    // Scaling a direction of z = 1 makes position.z a depth along the forward axis, not a length
    // along the ray; 0 gives the camera's own position.
    return transform()->position() + transform()->rotation() * (ViewDirection({viewport.x, viewport.y}) * position.z);
}

}  // namespace hs::camera
