/*
 * Lends the view to an orbiting spectating camera and hands it back afterwards. Enter records
 * which cameras and inputs were on, switches the view over and registers this controller as the
 * World's active look; AddLookDelta then turns the orbit, and Update recentres it after an idle
 * delay. Exit undoes this in reverse and drops the target and the rig, so a target meant for a new
 * rig has to be set after Enter has switched rigs.
 */
#include "player/camera/SpectatingCameraController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "player/camera/CameraManager.h"

namespace hs {

namespace {

bool IsObjectActive(const engine::Component* c) { return c != nullptr && c->gameObject()->activeSelf(); }
bool IsInputEnabled(const camera::InputAxisController* input) { return input != nullptr && input->enabled(); }

void SetObjectActive(engine::Component* c, bool active) {
    if (c != nullptr && c->gameObject()->activeSelf() != active) c->gameObject()->SetActive(active);
}
void SetInputEnabled(camera::InputAxisController* input, bool enabled) {
    if (input != nullptr) input->SetEnabled(enabled);
}

float ClampVertical(const camera::InputAxis& axis, float value) {
    return std::clamp(value, axis.Range.x, axis.Range.y);
}

}  // namespace

SpectatingCameraController* SpectatingCameraController::Active() {
    return dynamic_cast<SpectatingCameraController*>(ActiveSpectatingLook::Get());
}

// The result lies above -180 and up to 180. From 350 to 10, fmod gives -340, which becomes 20;
// from 10 to 350 it gives 340, which becomes -20. A plain difference would turn the long way
// round.
float SpectatingCameraController::ShortestSignedDelta(float value, float centre) {
    float d = std::fmod(centre - value, 360.0f);
    if (d < 0) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    return d;
}

void SpectatingCameraController::Awake() {
    if (disableSpectatingCameraOnAwake && ResolveSpectatingCamera()) SetObjectActive(spectatingVCamera.Get(), false);
}

// References already assigned are kept and the empty ones are looked up. The camera alone decides
// success: without an orbit, drags and recentring do nothing, but the view can still be taken.
bool SpectatingCameraController::ResolveSpectatingCamera() {
    if (!spectatingVCamera) spectatingVCamera = GetComponent<camera::VirtualCamera>();
    camera::VirtualCamera* vcam = spectatingVCamera.Get();
    if (vcam == nullptr) return false;
    if (!spectatingOrbitalFollow) spectatingOrbitalFollow = vcam->GetComponent<camera::OrbitalFollow>();
    if (!spectatingInput) spectatingInput = vcam->GetComponent<camera::InputAxisController>();
    return true;
}

void SpectatingCameraController::Enter(CameraManager* rig) {
    if (isActive && cameraManager.Get() == rig) return;
    // A change of rig exits first, so the old rig gets its state back before the cached flags are
    // overwritten with the new one's.
    if (isActive) Exit();
    cameraManager = rig;
    if (!ResolveSpectatingCamera()) {
        Log::Warning("SpectatingCameraController needs its spectating virtual camera assigned; it cannot take the "
                     "view.");
        Forget();
        return;
    }
    tpsVCamera = rig ? rig->TpsVCamera() : nullptr;
    fpsVCamera = rig ? rig->FpsVCamera() : nullptr;
    tpsInput = rig ? rig->TpsOrbitalFollowInput.Get() : nullptr;
    fpsInput = rig ? rig->FpsPanTiltInput.Get() : nullptr;

    // The snapshot has to come before the switches below, or Exit would restore the spectating
    // state instead of the gameplay one.
    cachedTpsActive = IsObjectActive(tpsVCamera.Get());
    cachedFpsActive = IsObjectActive(fpsVCamera.Get());
    cachedSpectatingActive = IsObjectActive(spectatingVCamera.Get());
    cachedTpsInputEnabled = IsInputEnabled(tpsInput.Get());
    cachedFpsInputEnabled = IsInputEnabled(fpsInput.Get());
    cachedSpectatingInputEnabled = IsInputEnabled(spectatingInput.Get());
    hasCachedState = true;

    if (resetOrbitOnEnter) StartOrbit(tpsVCamera.Get());

    if (disableGameplayVirtualCameras) {
        SetObjectActive(tpsVCamera.Get(), false);
        SetObjectActive(fpsVCamera.Get(), false);
    }
    SetObjectActive(spectatingVCamera.Get(), true);
    SetInputEnabled(tpsInput.Get(), false);
    SetInputEnabled(fpsInput.Get(), false);
    // The spectating camera's own input is turned off too, which leaves AddLookDelta as the way
    // drags reach the orbit.
    SetInputEnabled(spectatingInput.Get(), false);

    isActive = true;
    ActiveSpectatingLook::Set(this);
    // Counts entering as input, so recentring waits the full idle delay before it moves the
    // starting view.
    lastDragInputTime = engine::Time::unscaledTime();
    ApplyTarget();
}

void SpectatingCameraController::StartOrbit(camera::VirtualCamera* tps) {
    camera::OrbitalFollow* orbit = spectatingOrbitalFollow.Get();
    if (orbit == nullptr) return;
    camera::OrbitalFollow* source = tps ? tps->GetComponent<camera::OrbitalFollow>() : nullptr;
    if (source != nullptr) {
        orbit->HorizontalAxis.Value = source->HorizontalAxis.Value;
        // The vertical value is fitted to the spectating orbit's own range, which may differ from
        // that of the camera it is copied from.
        orbit->VerticalAxis.Value = ClampVertical(orbit->VerticalAxis, source->VerticalAxis.Value);
        orbit->RadialAxis.Value = source->RadialAxis.Value;
    } else {
        orbit->HorizontalAxis.Recenter();
        orbit->VerticalAxis.Recenter();
        orbit->RadialAxis.Recenter();
    }
}

void SpectatingCameraController::Exit() {
    if (!isActive) return;
    // Cleared before any object is switched off, because that can raise OnDisable, which calls
    // Exit again; the nested call then returns at once.
    isActive = false;
    // The comparison keeps a controller that registered itself later from being cleared by this
    // one.
    if (Active() == this) ActiveSpectatingLook::Set(nullptr);
    target.Reset();
    ApplyTarget();
    RestoreCachedState();
    if (CameraManager* rig = cameraManager.Get()) {
        rig->RestoreDefaultTargets();
        // Runs after the cached flags are restored, so the rig's current mode has the last word on
        // which camera is active.
        if (rig->IsFpsMode()) rig->SetFpsActive();
        else rig->SetTpsActive();
    }
    Forget();
}

void SpectatingCameraController::RestoreCachedState() {
    if (!hasCachedState) return;
    hasCachedState = false;
    SetObjectActive(tpsVCamera.Get(), cachedTpsActive);
    SetObjectActive(fpsVCamera.Get(), cachedFpsActive);
    SetInputEnabled(tpsInput.Get(), cachedTpsInputEnabled);
    SetInputEnabled(fpsInput.Get(), cachedFpsInputEnabled);
    SetInputEnabled(spectatingInput.Get(), cachedSpectatingInputEnabled);
    SetObjectActive(spectatingVCamera.Get(), cachedSpectatingActive);
}

void SpectatingCameraController::Forget() {
    cameraManager.Reset();
    tpsVCamera.Reset();
    fpsVCamera.Reset();
    tpsInput.Reset();
    fpsInput.Reset();
}

// May also be called while inactive; the point is kept and Enter applies it again.
void SpectatingCameraController::SetTarget(engine::Transform* point) {
    target = point;
    ApplyTarget();
}

void SpectatingCameraController::ApplyTarget() {
    camera::VirtualCamera* vcam = spectatingVCamera.Get();
    if (vcam == nullptr) return;
    vcam->Target.TrackingTarget = target.Get();
    vcam->Target.LookAtTarget.Reset();
    vcam->Target.CustomLookAtTarget = false;
}

void SpectatingCameraController::AddLookDelta(float dx, float dy) {
    camera::OrbitalFollow* orbit = spectatingOrbitalFollow.Get();
    if (!isActive || orbit == nullptr) return;
    // A NaN added to an axis would stay there, since later additions cannot remove it.
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    // Compares squared lengths, so the dead zone applies to the drag as a whole. With the default
    // 0.01, a delta of (0.005, 0.005) gives 0.00005 against 0.0001 and is dropped without
    // restarting the idle timer.
    if (dx * dx + dy * dy <= dragInputDeadZone * dragInputDeadZone) return;
    lastDragInputTime = engine::Time::unscaledTime();
    orbit->HorizontalAxis.Value += dx * dragSensitivityMultiplier;
    orbit->VerticalAxis.Value = ClampVertical(orbit->VerticalAxis, orbit->VerticalAxis.Value + dy * dragSensitivityMultiplier);
}

void SpectatingCameraController::Update() {
    if (!isActive || !recenterWhenIdle || !spectatingOrbitalFollow) return;
    if (engine::Time::unscaledTime() - lastDragInputTime < idleRecenterDelay) return;
    RecenterIdle(engine::Time::unscaledDeltaTime());
}

void SpectatingCameraController::RecenterIdle(float dt) {
    if (!(dt > 0)) return;
    camera::OrbitalFollow* orbit = spectatingOrbitalFollow.Get();
    // The exponential makes the pace independent of frame rate: at speed 4 and a dt of 0.1, t is
    // about 0.33, and two steps of 0.05 cover the same share. The clamp turns a negative speed
    // into no movement.
    const float t = std::clamp(1.0f - std::exp(-idleRecenterSpeed * dt), 0.0f, 1.0f);
    camera::InputAxis& h = orbit->HorizontalAxis;
    h.Value += t * ShortestSignedDelta(h.Value, h.Center);
    camera::InputAxis& v = orbit->VerticalAxis;
    v.Value = ClampVertical(v, v.Value + (v.Center - v.Value) * t);
}

}  // namespace hs
