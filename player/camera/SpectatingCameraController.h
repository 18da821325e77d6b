#pragma once

#include "platform/camera/InputAxisController.h"
#include "platform/camera/OrbitalFollow.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "player/camera/SpectatingLook.h"

namespace hs {

class CameraManager;

// Drives a dedicated orbiting camera while a player watches another: takes
// the view from the player's rig (or from none, for a late joiner), follows
// the watched player's camera point, turns drags into orbit changes and
// swings back to the centre when left alone. Exit puts the rig back exactly
// as it was.
class SpectatingCameraController final : public engine::Behaviour, public ISpectatingLook {
public:
    // Template values; each missing one is taken from this object.
    engine::Ref<camera::VirtualCamera> spectatingVCamera;
    engine::Ref<camera::OrbitalFollow> spectatingOrbitalFollow;
    engine::Ref<camera::InputAxisController> spectatingInput;
    bool disableSpectatingCameraOnAwake = true;
    bool disableGameplayVirtualCameras = true;
    bool resetOrbitOnEnter = true;
    float dragSensitivityMultiplier = 1;
    float dragInputDeadZone = 0.01f;
    bool recenterWhenIdle = true;
    float idleRecenterDelay = 1;
    float idleRecenterSpeed = 4;

    // This World's active controller, or null.
    static SpectatingCameraController* Active();

    void Enter(CameraManager* rig);
    void Exit();
    void SetTarget(engine::Transform* point);
    void AddLookDelta(float dx, float dy) override;
    bool IsActive() const { return isActive; }
    engine::Transform* Target() const { return target.Get(); }
    CameraManager* Rig() const { return cameraManager.Get(); }
    camera::VirtualCamera* SpectatingVCamera() const { return spectatingVCamera.Get(); }

    // The shortest signed turn from `value` to `centre`, in degrees.
    static float ShortestSignedDelta(float value, float centre);

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override { Exit(); }
    void OnDestroy() override { Exit(); }

private:
    bool ResolveSpectatingCamera();
    void ApplyTarget();
    void StartOrbit(camera::VirtualCamera* tps);
    void RecenterIdle(float dt);
    void RestoreCachedState();
    void Forget();

    engine::Ref<CameraManager> cameraManager;
    engine::Ref<camera::VirtualCamera> tpsVCamera;
    engine::Ref<camera::VirtualCamera> fpsVCamera;
    engine::Ref<camera::InputAxisController> tpsInput;
    engine::Ref<camera::InputAxisController> fpsInput;
    engine::Ref<engine::Transform> target;
    bool isActive = false;
    bool hasCachedState = false;
    bool cachedTpsActive = false;
    bool cachedFpsActive = false;
    bool cachedSpectatingActive = false;
    bool cachedTpsInputEnabled = false;
    bool cachedFpsInputEnabled = false;
    bool cachedSpectatingInputEnabled = false;
    double lastDragInputTime = 0;
};

}  // namespace hs
