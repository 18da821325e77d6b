/*
 * Sets the orbit's radius from a zoom value or back to its default, on the component Awake looks
 * up.
 */
#include "player/camera/CameraZoom.h"

#include <algorithm>

#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace hs {

void CameraZoom::Awake() {
    if (tpsVCamera) orbitalFollow = tpsVCamera->GetComponent<camera::OrbitalFollow>();
}

void CameraZoom::SE_GameplayManager_PMZoom(float value) {
    const float v = std::clamp(value, 0.0f, 1.0f);
    // With the default radii, 0.25 gives 6 + 0.25 * (2 - 6) = 5. The log below shows the value
    // before clamping.
    if (camera::OrbitalFollow* orbit = orbitalFollow.Get()) orbit->Radius = maxRadius + v * (minRadius - maxRadius);
    Log::Info(Format("Camera zoom changed. Value: {0}", value));
}

void CameraZoom::B_PaintModeUI_ResetTpsTargetPosition() {
    if (camera::OrbitalFollow* orbit = orbitalFollow.Get()) orbit->Radius = defaultRadius;
    Log::Info("TPS TARGET LOCAL POSITION RESET");
}

}  // namespace hs
