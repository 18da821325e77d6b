/*
 * Selects which of a player's virtual cameras is in use and which player's rig is looked through.
 * SetAsLocal takes the instance over from the previous rig and raises this rig's cameras, and
 * ReleaseLocal parks them again. ApplyLocalRole builds on that: it restores the default targets,
 * then sets the mode, which is announced through onCameraSwitched. Paint mode stands apart from
 * this, copying the view between the two orbit cameras and swapping their objects without an
 * announcement.
 */
#include "player/camera/CameraManager.h"

#include <algorithm>

#include "foundation/GameSettingsStore.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "player/camera/CameraZoom.h"

namespace hs {

namespace {

template <typename T>
T* BodyOf(const engine::Ref<camera::VirtualCamera>& vcam) {
    return vcam ? vcam->GetComponent<T>() : nullptr;
}

// Everything a paint hand-over moves from one camera to the other.
void CopyCamera(camera::VirtualCamera& from, camera::VirtualCamera& to, const camera::Camera* main) {
    to.Target = from.Target;
    to.Lens = from.Lens;
    auto* src = from.GetComponent<camera::OrbitalFollow>();
    auto* dst = to.GetComponent<camera::OrbitalFollow>();
    if (src && dst) {
        dst->HorizontalAxis.Value = src->HorizontalAxis.Value;
        // The receiving camera keeps its own vertical range, so a value of 60 copied into a range
        // of -10 to 45 becomes 45. The ends are sorted because std::clamp requires the lower bound
        // first.
        const Vector2 range = dst->VerticalAxis.Range;
        dst->VerticalAxis.Value =
            std::clamp(src->VerticalAxis.Value, std::min(range.x, range.y), std::max(range.x, range.y));
        dst->RadialAxis.Value = src->RadialAxis.Value;
    }
    // The main camera's pose is preferred because it is what the player sees at the moment of the
    // change.
    const engine::Transform* pose = main ? main->transform() : from.transform();
    to.transform()->SetPositionAndRotation(pose->position(), pose->rotation());
    to.PreviousStateIsValid = false;
}

}  // namespace

// Every player object has its own rig: creation claims nothing.
bool CameraManager::TryRegister() {
    CacheDefaultTargets();
    return true;
}

void CameraManager::OnDestroy() {
    // Releasing first keeps the instance from pointing at a destroyed rig.
    ReleaseLocal();
    onCameraSwitched.RemoveAllListeners();
    onSensitivityChanged.RemoveAllListeners();
}

camera::PanTilt* CameraManager::FpsPanTilt() const { return BodyOf<camera::PanTilt>(fpsVCamera); }
camera::OrbitalFollow* CameraManager::GetTpsOrbitalFollowCam() const { return BodyOf<camera::OrbitalFollow>(tpsVCamera); }
camera::OrbitalFollow* CameraManager::GetPaintModeOrbitalFollowCam() const {
    return BodyOf<camera::OrbitalFollow>(paintModeVCamera);
}

void CameraManager::SetAsLocal() {
    CameraManager* current = Instance();
    // The old rig is released before this one registers, so two rigs are not raised at the same
    // time.
    if (current && current != this) current->ReleaseLocal();
    IsLocal = true;
    SetInstance(this);
    SetLocalView(true);
}

// A rig this phone does not look through parks its cameras, so that no
// brain (a spectator's among them) takes another player's view.
void CameraManager::SetLocalView(bool local) {
    for (const auto* vcam : {&tpsVCamera, &fpsVCamera, &paintModeVCamera}) {
        if (camera::VirtualCamera* v = vcam->Get()) {
            v->Priority = local ? LocalPriority : 0;
            v->Parked = !local;
        }
    }
}

void CameraManager::ReleaseLocal() {
    // A rig released after another has taken over must leave the other's registration alone.
    if (Instance() == this) SetInstance(nullptr);
    IsLocal = false;
    SetLocalView(false);
}

void CameraManager::ApplyLocalRole(PlayerEnsemble role) {
    SetAsLocal();
    // The targets are restored before the mode is applied, so listeners to the switch already find
    // the defaults in place. Any role other than Hunter gets the third-person view.
    RestoreDefaultTargets();
    if (role == PlayerEnsemble::Hunter)
        ApplyFpsActive(true);
    else
        ApplyTpsActive(true);
}

void CameraManager::CacheDefaultTargets() {
    // Only the first call stores anything; a later one would replace the defaults with targets
    // changed during play.
    if (defaultTargetsCached) return;
    if (tpsVCamera) defaultTpsTarget = tpsVCamera->Target;
    if (fpsVCamera) defaultFpsTarget = fpsVCamera->Target;
    defaultTargetsCached = true;
}

void CameraManager::RestoreDefaultTargets() {
    CacheDefaultTargets();
    if (tpsVCamera) tpsVCamera->Target = defaultTpsTarget;
    if (fpsVCamera) fpsVCamera->Target = defaultFpsTarget;
}

void CameraManager::ApplyFpsActive(bool recenter) {
    if (camera::PanTilt* panTilt = FpsPanTilt(); recenter && panTilt) {
        panTilt->PanAxis.Recenter();
        panTilt->TiltAxis.Recenter();
    }
    if (fpsVCamera) fpsVCamera->PreviousStateIsValid = false;
    // The mode is stored before the event because listeners such as the drag panel's binder ask
    // the rig for it instead of using the argument.
    isFpsMode = true;
    onCameraSwitched.Invoke(isFpsMode, mainLocalCamera.Get());
}

void CameraManager::ApplyTpsActive(bool recenter) {
    if (camera::OrbitalFollow* orbit = GetTpsOrbitalFollowCam(); recenter && orbit) {
        orbit->HorizontalAxis.Recenter();
        orbit->VerticalAxis.Recenter();
    }
    if (tpsVCamera) tpsVCamera->PreviousStateIsValid = false;
    isFpsMode = false;
    onCameraSwitched.Invoke(isFpsMode, mainLocalCamera.Get());
}

void CameraManager::SetPaintModeCameraActive(bool on) {
    camera::VirtualCamera* tps = tpsVCamera.Get();
    camera::VirtualCamera* paint = paintModeVCamera.Get();
    // The view is copied before the objects are swapped, so the camera being switched on already
    // has its new pose. The copy needs both cameras, while each object below is switched on its
    // own.
    if (tps && paint) {
        if (on)
            CopyCamera(*tps, *paint, main.Get());
        else
            CopyCamera(*paint, *tps, main.Get());
    }
    if (paint) paint->gameObject()->SetActive(on);
    if (tps) tps->gameObject()->SetActive(!on);
}

void CameraManager::OnSettingsSensitivityChanged() {
    // The stored setting is read here, so a new value has to be saved before this is called.
    onSensitivityChanged.Invoke(GameSettingsStore::GetLookSensitivity());
}

void CameraManager::SE_GameplayManager_PMZoom(float value) {
    if (CameraZoom* zoom = cameraZoom.Get()) zoom->SE_GameplayManager_PMZoom(value);
}

void CameraManager::B_PaintModeUI_ResetTpsTargetPosition() {
    if (CameraZoom* zoom = cameraZoom.Get()) zoom->B_PaintModeUI_ResetTpsTargetPosition();
}

}  // namespace hs
