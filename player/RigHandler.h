#pragma once

#include <map>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/engine/Tween.h"
#include "platform/media/RigConstraint.h"
#include "player/CharacterMovementStateHandler.h"
#include "player/IPlayerStateListener.h"

namespace hs {

class PlayerSpawner;
class ThirdPersonController;

// Fades a character set's body aim in and out: out while crouched or off
// the ground's normal movement (clinging), in otherwise.
class RigHandler : public engine::Behaviour, public IPlayerStateListener {
public:
    engine::Ref<PlayerSpawner> playerSpawner;
    engine::Ref<ThirdPersonController> thirdPersonController;
    engine::Ref<media::MultiAimConstraint> bodyAim;
    float weightChangeBlendTime = 0.2f;

    void OnPlayerEnsembleChanged(PlayerEnsemble role, engine::GameObject* characterSet) override;
    virtual void OnMovementStateChanged(CharacterMovementStateHandler::State state);
    virtual void OnCrouch(bool crouching);
    void UpdateConstraintWeight(bool active, media::MultiAimConstraint* constraint);

    CharacterMovementStateHandler* MovementStateHandler() const { return playerMovementStateHandler.Get(); }

protected:
    void Awake() override;
    void OnDestroy() override;
    void ListenToCrouch();

    bool isCrouching = false;
    std::map<media::MultiAimConstraint*, engine::Tween> weightTweens;

private:
    engine::Ref<CharacterMovementStateHandler> playerMovementStateHandler;
    engine::ListenerId ensembleListener;
    engine::ListenerId crouchListener;
};

// The hunter's rig: two body aims and the arm that holds the gun, lowered
// while crouched. It does not follow the role or the movement state.
class HunterRigHandler final : public RigHandler {
public:
    static constexpr float CrouchedArmWeight = 0.167f;

    engine::Ref<media::MultiAimConstraint> bodyAimX;
    engine::Ref<media::TwoBoneIKConstraint> armIK;

    void OnCrouch(bool crouching) override;
    void UpdateConstraintWeight(float weight, media::TwoBoneIKConstraint* constraint);
    using RigHandler::UpdateConstraintWeight;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Tween armTween;
};

}  // namespace hs
