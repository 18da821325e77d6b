/*
 * Assembles a player under one root object whose origin lies at the feet. The root carries the
 * networking, the spawner and a single capsule; BuildSet then makes the hider's and the hunter's
 * child sets, each with its own movement parts but all pointing at that same capsule. Later
 * builders get the sets, the spawner or the root and find objects inside by name, so the order of
 * calls in Build matters. The two tuning tables feed both the sets and the capsule heights, which
 * keeps movement and collision in step.
 */
#include "scenes/PlayerTemplate.h"

#include <string>

#include "camouflage/HiderPaintTargets.h"
#include "camouflage/MeshOverlapPercentage.h"
#include "camouflage/NetworkPosePaintSync.h"
#include "match/InteractionHandler.h"
#include "platform/engine/World.h"
#include "platform/net/NetworkCharacterController.h"
#include "platform/net/NetworkObject.h"
#include "platform/paint/PaintableMesh.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/MeshFilter.h"
#include "player/AttachToWalls.h"
#include "player/AttachedPersonController.h"
#include "player/CeilingDetector.h"
#include "player/CharacterMovementStateHandler.h"
#include "player/ColliderHeightManager.h"
#include "player/PlayerSpawner.h"
#include "player/StandHeightCheck.h"
#include "player/ThirdPersonController.h"
#include "scenes/GameLayers.h"
#include "scenes/PlayerPresentation.h"
#include "scenes/PlayerTemplatePoses.h"
#include "scenes/NamePlateScene.h"
#include "scenes/PlayerCameraRig.h"
#include "scenes/PlayerTransition.h"

namespace hs {

namespace {

constexpr PlayerTemplate::CharacterTuning kHider{
    .standHeight = 0.9f,
    .crouchHeight = 0.5f,
    .radius = 0.25f,
    .forwardSpeed = 3.5f,
    .strafeSpeed = 3.0f,
    .jumpHeight = 1.0f,
    .mass = 1.0f,
    .attachedSpeed = 1.5f,
    .climbSpeed = 1.5f,
    .rotationSmoothing = 10,
    .attachProbeHeight = 0.5f,
    .minAttachHeight = 0.55f,
    .detectRadius = 0.5f,
    .standCheckHeight = 0.3f,
    .standCheckDistance = 0.4f,
    .ceilingRayDistance = 0.3f,
};

// The same relations at the hunter's size: the ray from 1.0 reaches 1.05 down, and the 0.55 sphere
// ends 0.45 above the feet. The stand-up cast starts at 0.8, under the crouched top of 1.0. The
// hunter is faster than the hider on the ground but slower on walls.
constexpr PlayerTemplate::CharacterTuning kHunter{
    .standHeight = 1.8f,
    .crouchHeight = 1.0f,
    .radius = 0.4f,
    .forwardSpeed = 4.0f,
    .strafeSpeed = 3.5f,
    .jumpHeight = 1.0f,
    .mass = 1.0f,
    .attachedSpeed = 1.2f,
    .climbSpeed = 1.2f,
    .rotationSmoothing = 10,
    .attachProbeHeight = 1.0f,
    .minAttachHeight = 1.05f,
    .detectRadius = 0.55f,
    .standCheckHeight = 0.8f,
    .standCheckDistance = 0.75f,
    .ceilingRayDistance = 0.3f,
};

engine::GameObject* Child(engine::GameObject& parent, const std::string& name, float height = 0) {
    engine::GameObject* child = engine::World::Current().CreateGameObject(name, parent.transform());
    child->transform()->SetLocalPosition(Vector3{0, height, 0});
    return child;
}

// What Build still needs from a finished set to wire it to the spawner and the height manager.
struct BuiltSet {
    engine::GameObject* object;
    ThirdPersonController* controller;
    CeilingDetector* ceiling;
};

// Both roles go through this one routine and differ only in the two component types and the
// tuning. The capsule belongs to the root and is passed in, since either set moves the same body.
template <class Controller, class Attached>
BuiltSet BuildSet(engine::GameObject& root, const std::string& name, const PlayerTemplate::CharacterTuning& tuning,
                  physics::CharacterController* capsule) {
    engine::GameObject* set = Child(root, name);
    // Switched off before the first component goes on, so every reference below is filled in while
    // the set is inactive. Build leaves it that way.
    set->SetActive(false);
    // One state handler per set, shared by the controller, the wall movement, the wall probe and
    // the ceiling detector. Giving any of them another would let their views of the movement state
    // drift apart.
    auto* handler = set->AddComponent<CharacterMovementStateHandler>();

    auto* controller = set->AddComponent<Controller>();
    controller->characterMovementStateHandler = handler;
    controller->characterController = capsule;
    controller->forwardSpeed = tuning.forwardSpeed;
    controller->strafeSpeed = tuning.strafeSpeed;
    controller->jumpHeight = tuning.jumpHeight;
    controller->mass = tuning.mass;
    controller->rotationSmoothing = tuning.rotationSmoothing;

    auto* attached = set->AddComponent<Attached>();
    attached->characterMovementStateHandler = handler;
    attached->characterController = capsule;
    attached->movementSpeed = tuning.attachedSpeed;
    attached->verticalSpeed = tuning.climbSpeed;
    attached->rotationSmoothing = tuning.rotationSmoothing;

    // The probe's height and minAttachHeight belong together: the ray must be a little longer than
    // the probe is high, or a character standing on the floor would count as off the ground.
    engine::GameObject* probe = Child(*set, "AttachProbe", tuning.attachProbeHeight);
    engine::GameObject* sphere = Child(*probe, "DetectSphere");
    sphere->SetActive(false);
    auto* walls = probe->AddComponent<AttachToWalls>();
    walls->movementStateHandler = handler;
    walls->detectSphere = sphere;
    walls->detectRadius = tuning.detectRadius;
    walls->minAttachHeight = tuning.minAttachHeight;
    walls->wallLayer = GameLayers::SceneryMask;

    // The cast begins at standCheckHeight, inside the crouched capsule, so an obstacle right above
    // a crouching character is not skipped. For the hider that is 0.3, below the crouched top of
    // 0.5.
    auto* check = Child(*set, "StandCheck", tuning.standCheckHeight)->AddComponent<StandHeightCheck>();
    check->characterController = capsule;
    check->checkDistance = tuning.standCheckDistance;
    controller->heightCheck = check;

    engine::GameObject* watch = Child(*set, "CeilingDetector");
    auto* ceiling = watch->AddComponent<CeilingDetector>();
    ceiling->characterMovementStateHandler = handler;
    // Collider and controller are the same root capsule, filling two fields.
    ceiling->playerCollider = capsule;
    ceiling->playerController = capsule;
    ceiling->attachToWalls = walls;
    // Placed at the standing height, 0.9 for the hider and 1.8 for the hunter, so the ray starts
    // where the upright capsule ends. A new standHeight moves it along.
    ceiling->detachRayCenterTransform = Child(*watch, "CeilingRayStart", tuning.standHeight)->transform();
    ceiling->layerMask = GameLayers::SceneryMask;
    ceiling->detachRayDistance = tuning.ceilingRayDistance;
    return {set, controller, ceiling};
}

// The pose mesh's holder measures how deep the hider is in scenery or in
// other characters; it holds the mesh the hider paints until a pose puts
// its own there.
void AddBuriedCheck(engine::GameObject& hiderSet) {
    // Found by name, and without the object no check is added. PlayerTemplatePoses::Build would
    // create a missing one, but it runs later, so the object has to exist before this call.
    engine::Transform* pose = hiderSet.transform()->Find(NetworkPosePaintSync::PoseObjectName);
    if (pose == nullptr) return;
    engine::GameObject& object = *pose->gameObject();
    // An existing filter is reused, and PlayerTemplatePoses::Build later picks up this same one
    // for the poses handler. A mesh that a pose puts there is therefore also the one measured
    // here.
    auto* holder = object.GetComponent<render::MeshFilter>();
    if (holder == nullptr) holder = object.AddComponent<render::MeshFilter>();
    if (!holder->sharedMesh())
        if (auto* paintable = object.GetComponent<paint::PaintableMesh>())
            holder->SetSharedMesh(std::const_pointer_cast<render::Mesh>(paintable->PaintMesh()));
    auto* buried = object.AddComponent<MeshOverlapPercentage>();
    buried->meshFilter = holder;
    // SceneryMask is already a bit mask while Player is a layer index, hence the shift: an index
    // of 3, say, would become the bit 8.
    buried->overlapLayer = GameLayers::SceneryMask | (1 << GameLayers::Player);
}

}  // namespace

// The tables Build itself uses, so that other builders, such as the poses' idle mesh, take their
// sizes from the same place.
const PlayerTemplate::CharacterTuning& PlayerTemplate::Hider() { return kHider; }
const PlayerTemplate::CharacterTuning& PlayerTemplate::Hunter() { return kHunter; }

// Adds its components without looking for existing ones, so call it once for each root.
void PlayerTemplate::Build(engine::GameObject& root) {
    root.SetLayer(GameLayers::Player);
    root.AddComponent<net::NetworkObject>();
    auto* spawner = root.AddComponent<PlayerSpawner>();
    // The host's own player finds the settings stand with it.
    root.AddComponent<InteractionHandler>();
    auto* capsule = root.AddComponent<physics::CharacterController>();
    // The capsule starts at the hider's standing size. Its centre is at half the height, 0.45 of
    // 0.9, which puts the bottom at the root's origin, the feet.
    capsule->SetHeight(kHider.standHeight);
    capsule->SetRadius(kHider.radius);
    capsule->SetCenter(Vector3{0, kHider.standHeight / 2, 0});
    capsule->SetStepOffset(StepOffset);
    capsule->SetSlopeLimit(SlopeLimit);
    capsule->SetSkinWidth(SkinWidth);
    root.AddComponent<net::NetworkCharacterController>();

    BuiltSet hider = BuildSet<ThirdPersonController, AttachedPersonController>(root, "HiderEnsemble", kHider, capsule);
    BuiltSet hunter =
        BuildSet<HunterThirdPersonController, AttachedHunterPersonController>(root, "HunterEnsemble", kHunter, capsule);
    // Must be set before PlayerTransition::Build, which reads both sets back from the spawner.
    spawner->hiderEnsemble = hider.object;
    spawner->hunterEnsemble = hunter.object;
    PlayerCameraRig::Build(root, *hider.object, *hunter.object, capsule);
    NamePlateScene::BuildAnchors(root, *spawner);
    PlayerPresentation::BuildHiderSet(*hider.object, *hider.controller, *spawner);
    PlayerPresentation::BuildHunterSet(*hunter.object, *hunter.controller, *spawner);
    PlayerPresentation::BuildPlayer(root);
    HiderPaintTargets::Build(root, *hider.object);
    AddBuriedCheck(*hider.object);
    // Looks for the models, the gun and the pose mesh by name and leaves null what it doesn't
    // find, so it comes after the builders that fill the sets.
    PlayerTransition::Build(root, *spawner);

    auto* heights = root.AddComponent<ColliderHeightManager>();
    heights->hiderController = hider.controller;
    heights->hunterController = hunter.controller;
    heights->playerSpawner = spawner;
    heights->ceilingDetector = hider.ceiling;
    // Each centre is half its height, so changing height keeps the feet in place: the hider goes
    // from 0.9 and 0.45 to 0.5 and 0.25 when crouching.
    heights->normalHeightHider = kHider.standHeight;
    heights->crouchHeightHider = kHider.crouchHeight;
    heights->normalCenterHider = kHider.standHeight / 2;
    heights->crouchCenterHider = kHider.crouchHeight / 2;
    heights->normalHeightHunter = kHunter.standHeight;
    heights->crouchHeightHunter = kHunter.crouchHeight;
    heights->normalCenterHunter = kHunter.standHeight / 2;
    heights->crouchCenterHunter = kHunter.crouchHeight / 2;
    heights->radiusHider = kHider.radius;
    heights->radiusHunter = kHunter.radius;
    // Last, because it adds the pose capsules and the poses handler to the height manager made
    // above.
    PlayerTemplatePoses::Build(root, *hider.object, *heights);
}

}  // namespace hs
