#pragma once

#include <vector>

#include "foundation/GameTypes.h"
#include "platform/core/Vector2.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/physics/CharacterController.h"

namespace hs {

class CeilingDetector;
class PlayerSpawner;
class PosesHandler;
class ThirdPersonController;

// Sizes the player's capsule (the one on this component's object) for the
// role, for crouching and sprinting, and for each pose, and checks the room
// above before a pose. Every size is template data.
class ColliderHeightManager final : public engine::Behaviour {
public:
    // A pose's own capsule: centre (x and z from colliderXZ), height, radius.
    struct PoseColliderHeight {
        int poseIndex = -1;
        float colliderCenter = 0;
        float colliderHeight = 0;
        float colliderRadius = 0;
        Vector2 colliderXZ;
    };

    std::vector<PoseColliderHeight> poseColliderHeights;
    engine::Ref<ThirdPersonController> hiderController;
    engine::Ref<ThirdPersonController> hunterController;
    engine::Ref<PosesHandler> posesHandler;
    engine::Ref<PlayerSpawner> playerSpawner;
    engine::Ref<CeilingDetector> ceilingDetector;
    float normalHeightHider = 0;
    float crouchHeightHider = 0;
    float normalCenterHider = 0;
    float crouchCenterHider = 0;
    float normalHeightHunter = 0;
    float crouchHeightHunter = 0;
    float normalCenterHunter = 0;
    float crouchCenterHunter = 0;
    float radiusHunter = 0;
    float radiusHider = 0;
    float heightToStairStepMultiplier = 0;
    // Offered to the scene; nothing here raises it.
    engine::SceneEvent<float> onHeightChanged;

    PlayerEnsemble CurrentEnsemble() const { return currentEnsemble; }

    // --- What the listeners call (public for tests).
    void EnsembleChanged(PlayerEnsemble role);
    void HiderCrouchChanged(bool crouched);
    void HunterCrouchChanged(bool crouched);
    void HiderSprintChanged(bool sprinting);
    void OnPoseChanged(int poseIndex);
    // The head-room check before pose `poseIndex`: true when it fits.
    bool OnTryPoseChanged(int poseIndex);
    // The poses handler asked for `poseIndex`: applied when it fits, and the
    // handler told either way.
    void AnswerPoseRequest(int poseIndex);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void SetColliderValues(float centerY, float height, float radius, float centerX, float centerZ);
    const PoseColliderHeight* FindPose(int poseIndex) const;

    engine::Ref<physics::CharacterController> characterController;
    PlayerEnsemble currentEnsemble = PlayerEnsemble::Hider;
};

}  // namespace hs
