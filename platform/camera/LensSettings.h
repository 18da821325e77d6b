#pragma once

namespace hs::camera {

// What a virtual camera asks of the real one's optics, copied as a value.
// Aspect 0 means "the real camera's own".
struct LensSettings {
    float FieldOfView = 60;  // vertical, degrees
    float NearClipPlane = 0.1f;
    float FarClipPlane = 5000;
    float Aspect = 0;

    friend bool operator==(const LensSettings&, const LensSettings&) = default;
};

}  // namespace hs::camera
