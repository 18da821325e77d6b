/*
 * Gives the player template what is seen and heard of it. BuildHiderSet and BuildHunterSet each
 * fill one role's set through BuildBodyOf, with body, animator, aim target and rig. BuildPlayer
 * then adds the sounds, blinking, layers and weapon setup to the root, and finds what the sets
 * contain by object name or component type. Both sets therefore have to be built first, and so
 * does the camera rig if its main camera is to be treated as local only.
 */
#include "scenes/PlayerPresentation.h"

#include "platform/camera/Camera.h"
#include "platform/engine/World.h"
#include "platform/media/Animator.h"
#include "platform/media/AudioClip.h"
#include "platform/media/RigConstraint.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "player/CharacterAnimation.h"
#include "player/CharacterBlink.h"
#include "player/CharacterSound.h"
#include "player/FusionLocalComponent.h"
#include "player/FusionLocalPlayerLayers.h"
#include "player/FusionLocalPlayerSetup.h"
#include "player/FusionWeaponVisibilitySetup.h"
#include "player/Network3DAudioPlayer.h"
#include "player/NetworkAimTarget.h"
#include "player/NetworkShotVisuals.h"
#include "player/PlayerAudioHandler.h"
#include "player/PlayerSpawner.h"
#include "player/RigHandler.h"
#include "player/ThirdPersonController.h"
#include "player/camera/CameraManager.h"
#include "scenes/GameLayers.h"
#include "scenes/ShotEffects.h"

namespace hs {

namespace {

using media::AnimatorParameterType;

engine::GameObject* Child(engine::GameObject& parent, const char* name) {
    return engine::World::Current().CreateGameObject(name, parent.transform());
}

// Looks the name up before adding, so the two requests for Whistle in BuildPlayer share one clip.
// The length counts only when the clip is first added; a later call with another length still gets
// the first clip.
media::AudioClipPtr Clip(const char* name, float length) {
    auto& clips = media::AudioClipTable::Of(engine::World::Current());
    media::AudioClipPtr clip = clips.Find(name);
    return clip ? clip : clips.Add(name, length);
}

std::shared_ptr<render::Material> Material(const char* name) { return render::Material::Create(nullptr, name); }

media::Animator* BuildAnimator(engine::GameObject& body, bool hunter) {
    auto* animator = body.AddComponent<media::Animator>();
    animator->AddParameter("Crouching", AnimatorParameterType::Bool);
    animator->AddParameter("Airborne", AnimatorParameterType::Bool);
    animator->AddParameter("WalkBlend", AnimatorParameterType::Float);
    animator->AddParameter("CrouchBlend", AnimatorParameterType::Float);
    // Strafe parameters exist on the hunter's animator only, so code that serves both roles cannot
    // count on them.
    if (hunter) {
        animator->AddParameter("StrafeXBlend", AnimatorParameterType::Float);
        animator->AddParameter("StrafeYBlend", AnimatorParameterType::Float);
    }
    // A walk cycle of two steps; the footsteps decide whether one sounds.
    animator->AddState(0, "Locomotion", PlayerPresentation::LocomotionClipLength);
    // Steps fall at the start and the middle, so they stay evenly spaced as the cycle repeats: a
    // clip of length 1 would sound at 0 and 0.5. An event at the very end would fall together with
    // the next cycle's first step.
    animator->AddEvent(0, "Locomotion", 0, "PlayFootstepSound");
    animator->AddEvent(0, "Locomotion", PlayerPresentation::LocomotionClipLength / 2, "PlayFootstepSound");
    return animator;
}

// The body is what gets turned, and the target is the single source, with weight 1.
media::MultiAimConstraint* AimConstraint(engine::GameObject& rig, const char* name, engine::GameObject& body,
                                         engine::GameObject& target) {
    auto* aim = Child(rig, name)->AddComponent<media::MultiAimConstraint>();
    aim->constrainedObject = body.transform();
    aim->sourceObjects.push_back({target.transform(), 1});
    return aim;
}

// Plain pointers to what BuildBodyOf made, for the role builders to add to; the struct owns none
// of them.
struct SetParts {
    engine::GameObject* body;
    engine::GameObject* rig;
    engine::GameObject* aimTarget;
};

// The roles share this layout and differ in the animation class and the extra parameters, so the
// class and the flag have to agree: HunterCharacterAnimation goes with true. The controller's
// address is kept by the animation and the aim target, so it must live as long as the set. The rig
// comes back empty, and the callers hang their constraints on it.
template <class Animation>
SetParts BuildBodyOf(engine::GameObject& set, ThirdPersonController& controller, bool hunter) {
    engine::GameObject* body = Child(set, "Body");
    auto* animation = body->AddComponent<Animation>();
    animation->thirdPersonController = &controller;
    animation->animator = BuildAnimator(*body, hunter);
    body->AddComponent<CharacterSound>();
    engine::GameObject* aimTarget = Child(set, "AimTarget");
    aimTarget->AddComponent<NetworkAimTarget>()->controller = &controller;
    return {body, Child(set, "Rig"), aimTarget};
}

}  // namespace

void PlayerPresentation::BuildHiderSet(engine::GameObject& set, ThirdPersonController& controller,
                                       PlayerSpawner& spawner) {
    SetParts parts = BuildBodyOf<CharacterAnimation>(set, controller, false);
    auto* rig = set.AddComponent<RigHandler>();
    rig->playerSpawner = &spawner;
    rig->thirdPersonController = &controller;
    rig->bodyAim = AimConstraint(*parts.rig, "BodyAim", *parts.body, *parts.aimTarget);
    parts.body->AddComponent<render::SkinnedMeshRenderer>()->SetSharedMaterials({Material("HiderSkin")});
    // BuildPlayer finds this object by its name. After a rename the lookup would fail quietly and
    // blinking would go without its pose renderer.
    Child(set, "PoseMesh")->AddComponent<render::MeshRenderer>()->SetSharedMaterials({Material("HiderPose")});
}

void PlayerPresentation::BuildHunterSet(engine::GameObject& set, ThirdPersonController& controller,
                                        PlayerSpawner& spawner) {
    SetParts parts = BuildBodyOf<HunterCharacterAnimation>(set, controller, true);
    auto* rig = set.AddComponent<HunterRigHandler>();
    rig->playerSpawner = &spawner;
    rig->thirdPersonController = &controller;
    // Two constraints act on the same body and the same target, kept in separate fields so the rig
    // handler can address each by itself.
    rig->bodyAim = AimConstraint(*parts.rig, "BodyAim", *parts.body, *parts.aimTarget);
    rig->bodyAimX = AimConstraint(*parts.rig, "BodyAimX", *parts.body, *parts.aimTarget);
    auto* arm = Child(*parts.rig, "ArmIK")->AddComponent<media::TwoBoneIKConstraint>();
    // The arm reaches for the same aim target the body turns to, so moving that one object moves
    // both.
    arm->target = parts.aimTarget->transform();
    rig->armIK = arm;
    // Held at the right hand, its muzzle a hand's length ahead.
    engine::GameObject* gun = Child(*parts.body, "Gun");
    gun->transform()->SetLocalPosition(Vector3(0.2f, 1.2f, 0.3f));
    // The offset is local to the gun: with no rotation in between, the muzzle is at (0.2, 1.2,
    // 0.55) in the body's space.
    Child(*gun, "Muzzle")->transform()->SetLocalPosition(Vector3(0, 0, 0.25f));
}

// The root must already carry a PlayerSpawner with both ensembles set, as these are used without a
// check.
void PlayerPresentation::BuildPlayer(engine::GameObject& root) {
    auto* spawner = root.GetComponent<PlayerSpawner>();
    engine::GameObject* hider = spawner->hiderEnsemble.Get();
    engine::GameObject* hunter = spawner->hunterEnsemble.Get();

    auto* audio = root.AddComponent<Network3DAudioPlayer>();
    // Two clips and a pitch between 0.9 and 1.1 leave room for variation between steps. Fields not
    // named here keep the defaults of the struct. Among the three sounds the maximum distance
    // grows from 20 for steps to 40 for the whistle and 50 for a shot.
    audio->sounds.push_back({.soundId = Network3DAudioPlayer::FootstepSoundId,
                             .clips = {Clip("Footstep1", 0.3f), Clip("Footstep2", 0.3f)},
                             .volume = 0.8f,
                             .minPitch = 0.9f,
                             .maxPitch = 1.1f,
                             .maxDistance = 20});
    audio->sounds.push_back({.soundId = Network3DAudioPlayer::WhistleSoundId,
                             .clips = {Clip("Whistle", 1.0f)},
                             .minDistance = 2,
                             .maxDistance = 40});
    audio->sounds.push_back({.soundId = NetworkShotVisuals::ShootSoundId,
                             .clips = {Clip("Shoot", 0.6f)},
                             .minDistance = 2,
                             .maxDistance = 50});
    // Both roles' bodies carry a CharacterSound, and the search takes in inactive objects, so a
    // hidden set is wired as well. All of them play through the one audio player on the root.
    for (CharacterSound* steps : root.GetComponentsInChildren<CharacterSound>(true)) steps->networkAudio = audio;

    auto* blink = root.AddComponent<CharacterBlink>();
    // The shader declares the one float property that CharacterBlink names, so the constant is
    // shared and the two cannot drift apart.
    blink->blinkMaterial = render::Material::Create(
        std::make_shared<render::Shader>("Blink", std::vector<render::ShaderProperty>{
                                                      {CharacterBlink::BlinkAmountProperty, render::ShaderPropertyType::Float}}),
        "Blink");
    if (engine::Transform* pose = hider->transform()->Find("PoseMesh"))
        blink->characterPoseMeshRenderer = pose->gameObject()->GetComponent<render::Renderer>();
    // Found by type, not by name; in the hider set the body is the object given such a renderer.
    blink->characterSkinnedMeshRenderer = hider->GetComponentInChildren<render::SkinnedMeshRenderer>(true);

    // What only the local player sees with; its camera rig's main camera
    // gets the peer's one listener.
    engine::GameObject* localOnly = Child(root, "LocalOnly");
    auto* setup = root.AddComponent<FusionLocalPlayerSetup>();
    // The object is only registered here; it is the setup component that holds the list of what is
    // local.
    setup->localOnlyObjects.emplace_back(localOnly);
    // A phone shows its own player's view only: a remote copy's brain would
    // run the same live camera's pipeline again and write a camera nobody
    // looks through (spectating looks through the local brain as well).
    if (CameraManager* rig = spawner->cameraManager.Get())
        if (camera::Camera* main = rig->main.Get()) setup->localOnlyObjects.emplace_back(main->gameObject());

    auto* layers = root.AddComponent<FusionLocalPlayerLayers>();
    // Unlike the pose mesh and the gun, the body is not optional: BuildHiderSet must have made it
    // before this lookup.
    layers->playerObject = hider->transform()->Find("Body")->gameObject();

    auto* weapon = root.AddComponent<FusionWeaponVisibilitySetup>();
    // The path goes two levels down, to the Gun that BuildHunterSet puts under Body.
    if (engine::Transform* gun = hunter->transform()->Find("Body/Gun")) weapon->gunObject = gun->gameObject();
    engine::GameObject* gunCamera = Child(*localOnly, "GunCamera");
    // Draws the weapon layer and nothing else. As a child of the local-only object it is hidden
    // along with it, and it also starts inactive by itself.
    gunCamera->AddComponent<camera::Camera>()->cullingMask = 1 << GameLayers::LocalWeapon;
    gunCamera->SetActive(false);
    weapon->gunCamera = gunCamera;

    // The paintable mesh and the see-through effect join with the painting.
    root.AddComponent<FusionLocalComponent>();

    auto* whistle = root.AddComponent<media::AudioSource>();
    // Turned off before the clip is set, so that a player appearing does not whistle.
    whistle->SetPlayOnAwake(false);
    whistle->SetClip(Clip("Whistle", 1.0f));
    root.AddComponent<PlayerAudioHandler>()->whisleSound = whistle;

    root.AddComponent<NetworkShotVisuals>()->projectilePrefab = ShotEffects::Projectile();
}

}  // namespace hs
