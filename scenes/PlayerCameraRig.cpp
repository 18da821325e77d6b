/*
 * Assembles the cameras of the player template. Third-person parts go into the hider set and
 * first-person parts into the hunter set, while the paint camera, the zoom and the real camera
 * hang on the root. Once all of them exist, their pointers are stored in the CameraManager, and
 * the manager in the spawner.
 */
#include "scenes/PlayerCameraRig.h"

#include <string>

#include "platform/camera/CameraBrain.h"
#include "platform/camera/InputAxisController.h"
#include "platform/camera/OrbitalFollow.h"
#include "platform/camera/PanTilt.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/engine/World.h"
#include "player/PlayerSpawner.h"
#include "player/camera/CameraManager.h"
#include "player/camera/CameraZoom.h"
#include "player/camera/CinemachineFpsHeadCollision.h"
#include "player/camera/CinemachineNearClipCollision.h"
#include "player/camera/NetworkCameraInputProvider.h"
#include "player/camera/PaintModeCameraHandler.h"
#include "scenes/GameLayers.h"

namespace hs {

namespace {

engine::GameObject* Child(engine::GameObject& parent, const std::string& name, Vector3 local = {}) {
    engine::GameObject* child = engine::World::Current().CreateGameObject(name, parent.transform());
    child->transform()->SetLocalPosition(local);
    return child;
}

// Shared by the third-person and paint cameras, which start at the same radius and differ in their
// vertical axis.
camera::OrbitalFollow* Orbit(camera::VirtualCamera& vcam, camera::InputAxis vertical) {
    auto* orbit = vcam.gameObject()->AddComponent<camera::OrbitalFollow>();
    orbit->Radius = PlayerCameraRig::OrbitRadius;
    orbit->VerticalAxis = vertical;
    return orbit;
}

}  // namespace

void PlayerCameraRig::Build(engine::GameObject& root, engine::GameObject& hiderSet, engine::GameObject& hunterSet,
                            physics::CharacterController* capsule) {
    auto* rig = Child(root, "CameraRig")->AddComponent<CameraManager>();
    root.AddComponent<NetworkCameraInputProvider>();

    engine::Transform* tpsTarget = Child(hiderSet, "3rdPersonCameraTarget", {0, HiderTargetHeight, 0})->transform();
    auto* tps = Child(hiderSet, "TPSVCamera")->AddComponent<camera::VirtualCamera>();
    tps->Target.TrackingTarget = tpsTarget;
    Orbit(*tps, {15, 15, {-10, 60}, false});
    auto* tpsCollision = tps->gameObject()->AddComponent<CinemachineNearClipCollision>();
    // Collision is measured from the player's root and capsule, with the same height as the
    // tracking target; if the two heights differed, the check would guard a point the camera does
    // not look at.
    tpsCollision->target = root.transform();
    tpsCollision->targetCollider = capsule;
    tpsCollision->targetHeight = HiderTargetHeight;
    tpsCollision->cullingLayer = GameLayers::SceneryMask;
    auto* tpsInput = tps->gameObject()->AddComponent<camera::InputAxisController>();
    // Axis names are plain strings, so a misspelt one still compiles.
    tpsInput->AddController("Look Orbit X");
    tpsInput->AddController("Look Orbit Y");

    engine::Transform* eye = Child(hunterSet, "CameraTarget", {0, HunterEyeHeight, 0})->transform();
    auto* fps = Child(hunterSet, "FPSVCamera")->AddComponent<camera::VirtualCamera>();
    fps->Target.TrackingTarget = eye;
    fps->gameObject()->AddComponent<camera::PanTilt>();
    auto* head = fps->gameObject()->AddComponent<CinemachineFpsHeadCollision>();
    head->characterRoot = root.transform();
    // The same constant places the eye target above, and the two have to stay equal.
    head->eyeHeight = HunterEyeHeight;
    head->wallMask = GameLayers::SceneryMask;
    auto* fpsInput = fps->gameObject()->AddComponent<camera::InputAxisController>();
    fpsInput->AddController("Look X (Pan)");
    fpsInput->AddController("Look Y (Tilt)");

    engine::GameObject* paintObject = Child(root, "PaintModeVCamera");
    // Switched off before the camera is added, so it does not compete with the other two until
    // something activates it.
    paintObject->SetActive(false);
    auto* paint = paintObject->AddComponent<camera::VirtualCamera>();
    // From 0 to 89 the orbit stays level with the target or above it, and stops just short of
    // straight overhead, where the view direction would line up with the up axis.
    Orbit(*paint, {30, 30, {0, 89}, false});
    paintObject->AddComponent<PaintModeCameraHandler>();

    auto* zoom = Child(root, "CameraZoom")->AddComponent<CameraZoom>();
    zoom->tpsVCamera = paint;  // the zoom is the paint-mode camera's
    zoom->defaultRadius = OrbitRadius;
    // With an orbit radius of 3 the zoom runs from 1.5 to 6.
    zoom->minRadius = OrbitRadius * 0.5f;
    zoom->maxRadius = OrbitRadius * 2;

    auto* brain = Child(root, "Main Camera")->AddComponent<camera::CameraBrain>();
    rig->tpsVCamera = tps;
    rig->fpsVCamera = fps;
    rig->paintModeVCamera = paint;
    // Both fields refer to the one camera the brain writes to.
    rig->main = brain->OutputCamera();
    rig->mainLocalCamera = brain->OutputCamera();
    rig->cameraZoom = zoom;
    rig->FpsPanTiltInput = fpsInput;
    rig->TpsOrbitalFollowInput = tpsInput;
    // PlayerPresentation::BuildPlayer reads the manager and its main camera through the spawner,
    // so this rig has to be built before it. A root without a spawner is accepted here.
    if (auto* spawner = root.GetComponent<PlayerSpawner>()) spawner->cameraManager = rig;
}

}  // namespace hs
