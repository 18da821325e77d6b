/*
 * Turns drags and scrolling on a panel into orbit angles and radius for the paint-mode camera. The
 * orbit camera comes from the CameraManager, in OnEnable if still unset or in InitPanel, which
 * also subscribes to sensitivity changes. Zoom is computed from a stored normal radius, so that
 * radius has to be read before the first zoom is written.
 */
#include "player/camera/PaintModeCameraDragPanel.h"

#include <algorithm>

#include "foundation/GameSettingsStore.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "player/camera/CameraManager.h"

namespace hs {

void PaintModeCameraDragPanel::Awake() {
    ApplySensitivitySettings(GameSettingsStore::GetLookSensitivity());
    TakeNormalRadiusOnce();
}

void PaintModeCameraDragPanel::OnEnable() {
    if (!orbitalFollowCam)
        if (CameraManager* rig = CameraManager::Instance()) orbitalFollowCam = rig->GetPaintModeOrbitalFollowCam();
    TakeNormalRadiusOnce();
}

void PaintModeCameraDragPanel::OnDestroy() {
    if (CameraManager* rig = subscribedRig.Get()) rig->onSensitivityChanged.RemoveListener(sensitivityListener);
}

void PaintModeCameraDragPanel::ApplySensitivitySettings(float s) {
    const float t = std::clamp(s, 0.0f, 1.0f);
    tpsSensitivity = minTpsSensitivty + t * (maxTpsSensitivity - minTpsSensitivty);
    Log::Info(Format("Applied Sensi to Drag panel {0}", s));
}

void PaintModeCameraDragPanel::InitPanel() {
    CameraManager* rig = CameraManager::Instance();
    if (!rig) return;
    // Dropping the earlier subscription first lets InitPanel run repeatedly without piling up
    // listeners.
    if (CameraManager* old = subscribedRig.Get()) old->onSensitivityChanged.RemoveListener(sensitivityListener);
    subscribedRig = rig;
    // The listener reaches the panel through a Ref, checked at each call, instead of capturing
    // `this`.
    engine::Ref<PaintModeCameraDragPanel> self(this);
    sensitivityListener = rig->onSensitivityChanged.AddListener([self](float s) {
        if (PaintModeCameraDragPanel* panel = self.Get()) panel->ApplySensitivitySettings(s);
    });
    orbitalFollowCam = rig->GetPaintModeOrbitalFollowCam();
    TakeNormalRadiusOnce();
    Log::Info(" On Camera Switched ! Sub");
}

// Later calls must not read Radius again: after a zoom it holds the zoomed value, and taking that
// as normal would compound every further zoom.
void PaintModeCameraDragPanel::TakeNormalRadiusOnce() {
    if (hasNormalRadius) return;
    if (camera::OrbitalFollow* orbit = orbitalFollowCam.Get()) {
        normalRadius = orbit->Radius;
        hasNormalRadius = true;
    }
}

// Unlike TakeNormalRadiusOnce, replaces a stored radius, making the camera's present one the new
// middle of the zoom range.
void PaintModeCameraDragPanel::SetNormalRadiusFromCurrentCamera() {
    if (camera::OrbitalFollow* orbit = orbitalFollowCam.Get()) {
        normalRadius = orbit->Radius;
        hasNormalRadius = true;
    }
}

// These limits keep the zoomed-out radius at or above normal and the zoomed-in one at or below it,
// so a higher normalizedZoom never moves the camera away.
void PaintModeCameraDragPanel::OnValidate() {
    maxZoomOutMultiplier = std::max(maxZoomOutMultiplier, 1.0f);
    maxZoomInMultiplier = std::clamp(maxZoomInMultiplier, 0.01f, 1.0f);
    normalizedZoom = std::clamp(normalizedZoom, 0.0f, 1.0f);
}

void PaintModeCameraDragPanel::SetNormalizedZoom(float value) {
    normalizedZoom = std::clamp(value, 0.0f, 1.0f);
    ApplyZoom();
}

void PaintModeCameraDragPanel::ApplyZoom() {
    TakeNormalRadiusOnce();
    camera::OrbitalFollow* orbit = orbitalFollowCam.Get();
    if (!orbit) return;
    const float r = normalRadius;
    const float z = normalizedZoom;
    // Two linear halves meet at the normal radius. With r 4, zoom-out 2 and zoom-in 0.5, z values
    // of 0, 0.25, 0.5, 0.75 and 1 give 8, 6, 4, 3 and 2.
    if (z <= 0.5f)
        orbit->Radius = r * maxZoomOutMultiplier + std::clamp(2 * z, 0.0f, 1.0f) * (r - r * maxZoomOutMultiplier);
    else
        orbit->Radius = r + std::clamp(2 * (z - 0.5f), 0.0f, 1.0f) * (r * maxZoomInMultiplier - r);
}

void PaintModeCameraDragPanel::OnPointerDown(ui::PointerEventData& eventData) {
    if (std::find(activePanelPointers.begin(), activePanelPointers.end(), eventData.pointerId) ==
        activePanelPointers.end())
        activePanelPointers.push_back(eventData.pointerId);
    // The first pointer down owns the drag; later ones are only counted.
    if (activePointerId == NoPointer) activePointerId = eventData.pointerId;
}

void PaintModeCameraDragPanel::OnPointerUp(ui::PointerEventData& eventData) {
    std::erase(activePanelPointers, eventData.pointerId);
    // Ownership is not handed to a pointer still held; the next press takes it.
    if (eventData.pointerId == activePointerId) activePointerId = NoPointer;
}

void PaintModeCameraDragPanel::OnDrag(ui::PointerEventData& eventData) {
    camera::OrbitalFollow* orbit = orbitalFollowCam.Get();
    // A second pointer on the panel suspends dragging, even for the owner.
    if (activePanelPointers.size() > 1 || eventData.pointerId != activePointerId || !orbit) return;
    orbit->HorizontalAxis.Value += tpsSensitivity * eventData.delta.x;
    const float dy = tpsSensitivity * eventData.delta.y;
    // Only the vertical angle is limited here; the horizontal value may grow freely.
    orbit->VerticalAxis.Value = std::clamp(orbit->VerticalAxis.Value + (invertY ? -dy : dy), 0.0f, MaxVerticalAngle);
}

void PaintModeCameraDragPanel::OnScroll(ui::PointerEventData& eventData) {
    if (eventData.scrollDelta.y == 0 || !orbitalFollowCam) return;
    SetNormalizedZoom(normalizedZoom + eventData.scrollDelta.y * mouseZoomSpeed);
}

}  // namespace hs
