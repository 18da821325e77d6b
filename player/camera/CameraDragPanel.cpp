/*
 * Turns pointer drags into changes of the local camera's axes. A press claims the drag for its
 * pointer, and OnDrag adds the scaled movement to the spectating look if there is one, else to the
 * camera of the current mode. The camera references are cached from the rig, by InitPanel or
 * ApplyRig, and fetched again when a drag finds them empty.
 */
#include "player/camera/CameraDragPanel.h"

#include <algorithm>

#include "foundation/GameSettingsStore.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "player/camera/CameraManager.h"
#include "player/camera/SpectatingLook.h"

namespace hs {

void CameraDragPanel::Awake() { ApplySensitivitySettings(GameSettingsStore::GetLookSensitivity()); }

void CameraDragPanel::OnDestroy() { Unsubscribe(); }

void CameraDragPanel::Unsubscribe() {
    // The listeners are removed from the rig they were added to, which need not be the current
    // instance any more.
    if (CameraManager* rig = subscribedRig.Get()) {
        rig->onCameraSwitched.RemoveListener(switchedListener);
        rig->onSensitivityChanged.RemoveListener(sensitivityListener);
    }
    subscribedRig = nullptr;
}

void CameraDragPanel::ApplySensitivitySettings(float s) {
    // One setting is mapped linearly onto a range for each mode: with the default limits, 0.5
    // gives 0.105 in first person and 0.1625 in third person.
    const float t = std::clamp(s, 0.0f, 1.0f);
    fpsSensitivity = minFpsSensitivty + t * (maxFpsSensitivity - minFpsSensitivty);
    tpsSensitivity = minTpsSensitivty + t * (maxTpsSensitivity - minTpsSensitivty);
    Log::Info(Format("Applied Sensi to Drag panel {0}", s));
}

void CameraDragPanel::InitPanel() {
    CameraManager* rig = CameraManager::Instance();
    if (!rig) return;
    // Dropping the old listeners first keeps a repeated call from handling each event twice.
    Unsubscribe();
    subscribedRig = rig;
    engine::Ref<CameraDragPanel> self(this);
    switchedListener = rig->onCameraSwitched.AddListener([self](bool fps, camera::Camera*) {
        CameraDragPanel* panel = self.Get();
        if (!panel) return;
        panel->isFpsMode = fps;
        // A finger still down across a mode change stops turning the camera until it is pressed
        // again.
        panel->activePointerId = NoPointer;
        panel->RefreshCameraReferences(panel->subscribedRig.Get());
    });
    sensitivityListener = rig->onSensitivityChanged.AddListener([self](float s) {
        if (CameraDragPanel* panel = self.Get()) panel->ApplySensitivitySettings(s);
    });
    RefreshCameraReferences(rig);
    Log::Info(" On Camera Switched ! Sub");
}

void CameraDragPanel::RefreshCameraReferences(CameraManager* rig) {
    if (!rig) return;
    isFpsMode = rig->IsFpsMode();
    panTilt = rig->FpsPanTilt();
    orbitalFollowCam = rig->GetTpsOrbitalFollowCam();
}

void CameraDragPanel::ApplyRig(CameraManager& rig) {
    panTilt = rig.FpsPanTilt();
    orbitalFollowCam = rig.GetTpsOrbitalFollowCam();
    isFpsMode = rig.IsFpsMode();
    activePointerId = NoPointer;
}

void CameraDragPanel::OnPointerDown(ui::PointerEventData& eventData) { activePointerId = eventData.pointerId; }

void CameraDragPanel::OnPointerUp(ui::PointerEventData& eventData) {
    // After a second finger has taken over, lifting the first one leaves the drag with the second.
    if (eventData.pointerId == activePointerId) activePointerId = NoPointer;
}

void CameraDragPanel::OnDrag(ui::PointerEventData& eventData) {
    if (eventData.pointerId != activePointerId) return;
    const Vector2 d = eventData.delta;
    const float ySign = invertY ? -1.0f : 1.0f;
    // Spectating comes before either mode and uses the third-person sensitivity. With invertY on,
    // a vertical delta of 10 at sensitivity 0.1 is passed on as -1.
    if (ISpectatingLook* spectating = ActiveSpectatingLook::Get()) {
        spectating->AddLookDelta(d.x * tpsSensitivity, ySign * d.y * tpsSensitivity);
        return;
    }
    if (isFpsMode) {
        // If the rig has no such component either, this movement is dropped.
        if (!panTilt) RefreshCameraReferences(CameraManager::Instance());
        if (camera::PanTilt* p = panTilt.Get()) {
            p->PanAxis.Value += d.x * fpsSensitivity;
            p->TiltAxis.Value += ySign * d.y * fpsSensitivity;
        }
        return;
    }
    if (!orbitalFollowCam) RefreshCameraReferences(CameraManager::Instance());
    if (camera::OrbitalFollow* o = orbitalFollowCam.Get()) {
        o->HorizontalAxis.Value += d.x * tpsSensitivity;
        o->VerticalAxis.Value += ySign * d.y * tpsSensitivity;
    }
}

}  // namespace hs
