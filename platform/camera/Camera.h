#pragma once

#include "platform/core/Ray.h"
#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"
#include "platform/engine/Behaviour.h"

namespace hs::camera {

// The real camera of a World: a perspective view from its object's pose
// (left-handed, Y up, looking along +Z). Nothing is drawn; what it offers
// is the projection between the world and the screen.
//
// Screen points are pixels from the lower-left corner with z the distance
// in front of the camera along its forward axis (negative behind it);
// viewport points are the same in 0..1.
class Camera : public engine::Behaviour {
public:
    // A World whose screen has no size is taken as this one.
    static constexpr int kFallbackWidth = 1920;
    static constexpr int kFallbackHeight = 1080;

    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    int cullingMask = ~0;

    int pixelWidth() const;
    int pixelHeight() const;
    // Width over height: the screen's unless one was set.
    float aspect() const;
    void SetAspect(float value) { aspect_ = value; }
    void ResetAspect() { aspect_ = 0; }

    Vector3 WorldToViewportPoint(Vector3 position) const;
    Vector3 WorldToScreenPoint(Vector3 position) const;
    Vector3 ViewportToScreenPoint(Vector3 position) const;
    Vector3 ScreenToViewportPoint(Vector3 position) const;
    // From the near plane through the point; z of the point is not used.
    Ray ViewportPointToRay(Vector3 position) const;
    Ray ScreenPointToRay(Vector3 position) const;
    // The world point at depth z in front of the camera.
    Vector3 ScreenToWorldPoint(Vector3 position) const;

private:
    float TanHalfFov() const;
    Vector3 ViewDirection(Vector2 viewport) const;  // camera space, z = 1

    float aspect_ = 0;
};

}  // namespace hs::camera
