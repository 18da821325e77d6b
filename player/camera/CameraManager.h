#pragma once

#include "foundation/GameTypes.h"
#include "foundation/Singleton.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraTarget.h"
#include "platform/camera/InputAxisController.h"
#include "platform/camera/OrbitalFollow.h"
#include "platform/camera/PanTilt.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"

namespace hs {

class CameraZoom;

// One player's camera rig: a third-person orbit for hiders, a first-person
// pan-tilt for hunters and a paint-mode orbit. Every player object carries
// one; only the local player's is the World's Instance(), set by
// SetAsLocal and cleared by ReleaseLocal (never at creation).
class CameraManager final : public Singleton<CameraManager> {
public:
    static constexpr int kExecutionOrder = -1;
    // Every player object's cameras are in the World; the local rig's
    // outrank the others', so the view is always the local player's.
    static constexpr int LocalPriority = 10;

    // Template values.
    engine::Ref<camera::VirtualCamera> tpsVCamera;
    engine::Ref<camera::VirtualCamera> fpsVCamera;
    engine::Ref<camera::VirtualCamera> paintModeVCamera;
    engine::Ref<camera::Camera> main;
    engine::Ref<camera::Camera> mainLocalCamera;
    engine::Ref<CameraZoom> cameraZoom;
    engine::Ref<camera::InputAxisController> FpsPanTiltInput;
    engine::Ref<camera::InputAxisController> TpsOrbitalFollowInput;
    // The new mode is first-person; the camera that renders for the player.
    engine::SceneEvent<bool, camera::Camera*> onCameraSwitched;
    // The 0..1 look-sensitivity setting.
    engine::SceneEvent<float> onSensitivityChanged;

    bool IsLocal = false;

    camera::VirtualCamera* TpsVCamera() const { return tpsVCamera.Get(); }
    camera::VirtualCamera* FpsVCamera() const { return fpsVCamera.Get(); }
    bool IsFpsMode() const { return isFpsMode; }
    bool IsPaintModeCameraControlActive() const { return isPaintModeCameraControlActive; }
    camera::PanTilt* FpsPanTilt() const;
    camera::OrbitalFollow* GetTpsOrbitalFollowCam() const;
    camera::OrbitalFollow* GetPaintModeOrbitalFollowCam() const;
    camera::Camera* GetActive() const { return mainLocalCamera.Get(); }
    camera::Camera* GetMainCamera() const { return main.Get(); }

    void SetAsLocal();
    void ReleaseLocal();
    void ApplyLocalRole(PlayerEnsemble role);
    void SetFpsActive() { ApplyFpsActive(true); }
    void SetTpsActive() { ApplyTpsActive(true); }
    void RestoreDefaultTargets();
    void SetPaintModeCameraActive(bool on);
    void SetPaintModeCameraControlActive(bool on) { isPaintModeCameraControlActive = on; }
    void TogglePaintModeCameraControl(bool on) { isPaintModeCameraControlActive = on; }
    void OnSettingsSensitivityChanged();
    void SE_GameplayManager_PMZoom(float value);
    void B_PaintModeUI_ResetTpsTargetPosition();

protected:
    bool TryRegister() override;
    void OnDestroy() override;

private:
    void CacheDefaultTargets();
    void SetLocalView(bool local);
    void ApplyFpsActive(bool recenter);
    void ApplyTpsActive(bool recenter);

    bool isFpsMode = false;
    bool isPaintModeCameraControlActive = false;
    camera::CameraTarget defaultTpsTarget;
    camera::CameraTarget defaultFpsTarget;
    bool defaultTargetsCached = false;
};

}  // namespace hs
