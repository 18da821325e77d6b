/*
 * Creates the objects for watching other players, in two separate setups that share one camera
 * builder. Build makes the room's panel, camera and manager as top-level objects and can hook a
 * button to the manager. BuildLateJoinSpectator fills a given root instead, then hands the
 * finished parts to its controller.
 */
#include "scenes/SpectatingScene.h"

#include <string>

#include "match/LateJoinSpectatorController.h"
#include "match/SpectatingManager.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/InputAxisController.h"
#include "platform/camera/OrbitalFollow.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/engine/World.h"
#include "platform/net/NetworkObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "player/SeeThroughManager.h"
#include "player/camera/LateJoinSpectatorNearClipCollision.h"
#include "player/camera/SpectatingCameraController.h"
#include "scenes/GameLayers.h"
#include "scenes/PlayerCameraRig.h"

namespace hs {

namespace {

// Without a parent the object is created at the top level of the World.
engine::GameObject* Create(const std::string& name, engine::GameObject* parent = nullptr) {
    return engine::World::Current().CreateGameObject(name, parent ? parent->transform() : nullptr);
}

}  // namespace

engine::GameObject* SpectatingScene::BuildSpectatingCamera(engine::GameObject& parent) {
    engine::GameObject* object = Create("Spectating VCamera", &parent);
    auto* vcam = object->AddComponent<camera::VirtualCamera>();
    vcam->Priority = SpectatingPriority;
    auto* orbit = object->AddComponent<camera::OrbitalFollow>();
    // Half as far out again as the player's own camera: a player radius of 4 would give 6.
    orbit->Radius = PlayerCameraRig::OrbitRadius * 1.5f;
    orbit->VerticalAxis = {20, 20, {-10, 70}, false};
    auto* input = object->AddComponent<camera::InputAxisController>();
    input->AddController("Look Orbit X");
    input->AddController("Look Orbit Y");
    // Walls between the watched player and the camera pull it in.
    object->AddComponent<LateJoinSpectatorNearClipCollision>()->collisionLayers = GameLayers::SceneryMask;
    // BuildLateJoinSpectator fetches this component from the returned object, so it has to stay on
    // the camera's own object.
    object->AddComponent<SpectatingCameraController>();
    return object;
}

void SpectatingScene::Build(ui::Button* spectateButton) {
    engine::GameObject* panel = Create("Spectate_Panel");
    Create("_Username", panel)->AddComponent<ui::Label>();
    Create("Btn_Next", panel)->AddComponent<ui::Button>();
    Create("Btn_Pervious", panel)->AddComponent<ui::Button>();
    Create("Btn_CloseSpectating", panel)->AddComponent<ui::Button>();
    BuildSpectatingCamera(*Create("Spectating"));
    // Kept as a Ref because the click listener below can outlive the manager.
    engine::Ref<SpectatingManager> manager = Create("SpectatingManager")->AddComponent<SpectatingManager>();
    if (spectateButton) {
        spectateButton->onClick.AddPersistentListener([manager] {
            // Looks the manager up at each click; once it is destroyed, the click does nothing.
            if (SpectatingManager* m = manager.Get()) m->StartSpectating();
        });
    }
}

// Everything made here hangs under `root`, so the spectator's world camera, orbit camera and
// see-through objects belong to one object tree.
void SpectatingScene::BuildLateJoinSpectator(engine::GameObject& root) {
    root.AddComponent<net::NetworkObject>();
    auto* controller = root.AddComponent<LateJoinSpectatorController>();
    engine::GameObject* cameraObject = Create("Spectator Camera", &root);
    auto* brain = cameraObject->AddComponent<camera::CameraBrain>();
    engine::GameObject* spectating = BuildSpectatingCamera(root);
    auto* seeThrough = root.AddComponent<SeeThroughManager>();
    auto* helper = Create("SeeThrough", &root)->AddComponent<SeeThroughHelper>();
    // The mask is a child of the helper's object and must also be in its maskObjects list;
    // parenting alone does not register it.
    helper->maskObjects.emplace_back(Create("Mask", helper->gameObject())->AddComponent<SeeThroughMask>());
    seeThrough->seeThroughHelper = helper;
    // The controller is wired last, when the parts it refers to exist. The world camera is the one
    // the brain outputs to, not the orbiting virtual camera.
    controller->spectatorWorldCamera = brain->OutputCamera();
    controller->spectatingCamera = spectating->GetComponent<SpectatingCameraController>();
    controller->seeThroughManager = seeThrough;
}

}  // namespace hs
