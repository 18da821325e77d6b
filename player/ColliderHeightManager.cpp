/*
 * Resizes the character controller's capsule when the role, crouch, sprint or pose changes. Awake
 * connects the events and applies the starting role; after that each handler writes its sizes
 * directly, so the latest one wins. EnsembleChanged has to come first, because it sets the role
 * that the crouch and sprint handlers check and the step ratio that SetColliderValues applies. A
 * pose request goes through AnswerPoseRequest, which measures the head room with the ceiling
 * detector before it lets the pose through.
 */
#include "player/ColliderHeightManager.h"

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "player/CeilingDetector.h"
#include "player/PlayerSpawner.h"
#include "player/PosesHandler.h"
#include "player/ThirdPersonController.h"

namespace hs {

void ColliderHeightManager::Awake() {
    if (ThirdPersonController* hider = hiderController.Get()) {
        // OnDestroy does not take these listeners off the other objects' events, so each one holds
        // a Ref and checks it before use instead of capturing a bare this.
        hider->onIsCrouching.AddListener([self = engine::Ref<ColliderHeightManager>(this)](bool crouched) {
            if (self) self->HiderCrouchChanged(crouched);
        });
        hider->onIsSprinting.AddListener([self = engine::Ref<ColliderHeightManager>(this)](bool sprinting) {
            if (self) self->HiderSprintChanged(sprinting);
        });
    }
    if (ThirdPersonController* hunter = hunterController.Get())
        hunter->onIsCrouching.AddListener([self = engine::Ref<ColliderHeightManager>(this)](bool crouched) {
            if (self) self->HunterCrouchChanged(crouched);
        });
    if (PlayerSpawner* spawner = playerSpawner.Get())
        spawner->onEnsembleChanged.AddListener(
            [self = engine::Ref<ColliderHeightManager>(this)](PlayerEnsemble role, engine::GameObject*) {
                if (self) self->EnsembleChanged(role);
            });
    if (PosesHandler* poses = posesHandler.Get()) {
        poses->onPoseChanged.AddListener([self = engine::Ref<ColliderHeightManager>(this)](int pose) {
            if (self) self->OnPoseChanged(pose);
        });
        poses->onTryPoseChange.AddListener([self = engine::Ref<ColliderHeightManager>(this)](int pose) {
            if (self) self->AnswerPoseRequest(pose);
        });
    }
    // Must be found before the EnsembleChanged call below, which without a capsule returns before
    // setting any size or the step ratio.
    characterController = GetComponent<physics::CharacterController>();
    EnsembleChanged(playerSpawner ? playerSpawner->playerEnsemble : PlayerEnsemble::Hider);
}

void ColliderHeightManager::OnDestroy() { onHeightChanged.RemoveAllListeners(); }

void ColliderHeightManager::EnsembleChanged(PlayerEnsemble role) {
    // Recorded before the capsule check, so the role is right even when there is nothing to
    // resize.
    currentEnsemble = role;
    physics::CharacterController* capsule = characterController.Get();
    if (capsule == nullptr) return;
    const bool hunter = role == PlayerEnsemble::Hunter;
    const float height = hunter ? normalHeightHunter : normalHeightHider;
    capsule->SetRadius(hunter ? radiusHunter : radiusHider);
    capsule->SetHeight(height);
    // Only y is replaced here; x and z of the centre stay as they are on the capsule.
    Vector3 center = capsule->center();
    center.y = hunter ? normalCenterHunter : normalCenterHider;
    capsule->SetCenter(center);
    // Keeps the step offset as a share of standing height: a step of 0.4 at height 2 gives 0.2. A
    // height of 0 gives 0 instead of a division by zero.
    heightToStairStepMultiplier = height > 0 ? capsule->stepOffset() / height : 0;
    Log::Info(Format("Ensemble: {0} - Height To Stair Step: {1}", role, heightToStairStepMultiplier));
}

void ColliderHeightManager::SetColliderValues(float centerY, float height, float radius, float centerX,
                                              float centerZ) {
    physics::CharacterController* capsule = characterController.Get();
    if (capsule == nullptr) return;
    capsule->SetRadius(radius);
    capsule->SetHeight(height);
    capsule->SetCenter(Vector3{centerX, centerY, centerZ});
    // The step shrinks with the capsule: at a ratio of 0.2, crouching from height 2 to 1 lowers it
    // from 0.4 to 0.2, so a low capsule does not climb steps meant for a standing one.
    capsule->SetStepOffset(height * heightToStairStepMultiplier);
    Log::Info(Format("Stair Step: {0}", capsule->stepOffset()));
}

void ColliderHeightManager::HiderCrouchChanged(bool crouched) {
    // Both controllers' events are connected, so the role check keeps the hider's crouch from
    // resizing a hunter's capsule.
    if (currentEnsemble == PlayerEnsemble::Hunter) return;
    SetColliderValues(crouched ? crouchCenterHider : normalCenterHider,
                      crouched ? crouchHeightHider : normalHeightHider, radiusHider, 0, 0);
    Log::Info(Format("Collider Hider Height Changed: {0}", crouched));
}

void ColliderHeightManager::HunterCrouchChanged(bool crouched) {
    if (currentEnsemble == PlayerEnsemble::Hider) return;
    SetColliderValues(crouched ? crouchCenterHunter : normalCenterHunter,
                      crouched ? crouchHeightHunter : normalHeightHunter, radiusHunter, 0, 0);
    Log::Info(Format("Collider Hunter Height Changed: {0}", crouched));
}

// Sprinting stands a crouched hider up; radius and step stay.
void ColliderHeightManager::HiderSprintChanged(bool sprinting) {
    // The end of a sprint changes nothing, since the start already set the standing size.
    if (currentEnsemble == PlayerEnsemble::Hunter || !sprinting) return;
    physics::CharacterController* capsule = characterController.Get();
    if (capsule == nullptr) return;
    // Also puts x and z back to 0, which drops any sideways offset a pose had set.
    capsule->SetCenter(Vector3{0, normalCenterHider, 0});
    capsule->SetHeight(normalHeightHider);
    Log::Info(Format("Collider Hider Height Changed: {0}", false));
}

const ColliderHeightManager::PoseColliderHeight* ColliderHeightManager::FindPose(int poseIndex) const {
    // If two entries share an index, the first one is used.
    for (const PoseColliderHeight& pose : poseColliderHeights)
        if (pose.poseIndex == poseIndex) return &pose;
    return nullptr;
}

void ColliderHeightManager::OnPoseChanged(int poseIndex) {
    if (const PoseColliderHeight* pose = FindPose(poseIndex)) {
        // The y of colliderXZ is the centre's z.
        SetColliderValues(pose->colliderCenter, pose->colliderHeight, pose->colliderRadius, pose->colliderXZ.x,
                          pose->colliderXZ.y);
        Log::Info(Format("Pose Collider Height: {0}", poseIndex));
    } else {
        // A pose index with no entry gets the standing hider size, which is also the height
        // OnTryPoseChanged assumes for it.
        SetColliderValues(normalCenterHider, normalHeightHider, radiusHider, 0, 0);
        Log::Info("No Pose Collider Height");
    }
    if (ThirdPersonController* hider = hiderController.Get()) hider->SetIgnoreGround(true);
}

void ColliderHeightManager::AnswerPoseRequest(int poseIndex) {
    PosesHandler* poses = posesHandler.Get();
    const bool fits = OnTryPoseChanged(poseIndex);
    if (!poses) return;
    // Applied before the result is reported, so by the time the handler learns that the pose fits,
    // ApplyPose has already been called.
    if (fits) poses->ApplyPose(poseIndex);
    poses->SetTriedPose(true, fits);
}

bool ColliderHeightManager::OnTryPoseChanged(int poseIndex) {
    const PoseColliderHeight* pose = FindPose(poseIndex);
    const float height = pose ? pose->colliderHeight : normalHeightHider;
    CeilingDetector* detector = ceilingDetector.Get();
    float distance = 0;
    physics::RaycastHit hit;
    // The distance runs from the capsule's bottom, so it can be compared with a whole collider
    // height. The result is false without a detector, a capsule or a ceiling in range.
    const bool found = detector && detector->TryRefreshDistanceToCeiling(distance, hit);
    const bool watching = detector && detector->CheckForCeiling();
    // A height of 1.8 fits under a ceiling at 2.0 or at exactly 1.8, but not at 1.5. With no
    // ceiling found, the pose is allowed unless the watch is on, the same rule as in
    // CeilingDetector::CanStand.
    const bool fits = found ? height <= distance : !watching;
    // When nothing was found the hit has no collider, so its object must not be asked for a name.
    const std::string hitName = hit.collider ? hit.gameObject()->name() : std::string();
    if (fits) {
        // For a pose without an entry this logs a height of 0, although the check used the
        // standing height.
        Log::Info(Format("Ceiling Distance: {0} ! Collider Height {1}", distance, pose ? pose->colliderHeight : 0.0f));
        Log::Info("TRUE: Ceiling Hit: " + hitName);
    } else {
        Log::Info("FALSE: Ceiling Hit: " + hitName);
    }
    return fits;
}

}  // namespace hs
