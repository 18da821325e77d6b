#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/engine/Tween.h"
#include "platform/media/Animator.h"

namespace hs {

class ThirdPersonController;

// Drives a character set's animator from its controller's networked values,
// on every peer.
class CharacterAnimation : public engine::Behaviour {
public:
    engine::Ref<ThirdPersonController> thirdPersonController;
    engine::Ref<media::Animator> animator;
    float sprintSmoothTime = 0.1f;
    // Sprinting or crouching started or stopped: a held pose must go.
    engine::SceneEvent<> onShouldResetPose;

    ThirdPersonController* Controller() const { return thirdPersonController.Get(); }

    virtual void OnSprint(bool sprinting);
    virtual void OnCrouch(bool crouching);
    virtual void UpdateMovementBlends();

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    bool isSprinting = false;
    bool isCrouching = false;
    int crouchingId = 0;
    int walkBlendId = 0;
    int airborneId = 0;
    int crouchBlendId = 0;
    engine::Tween sprintBlendTween;
};

// The hunter strafes: its walk reverses when it steps backwards, and two
// blends follow the stick smoothly.
class HunterCharacterAnimation final : public CharacterAnimation {
public:
    // Per second: the share of the way a strafe blend moves in a second.
    float blendingSmoothingSpeed = 10;

    void OnSprint(bool sprinting) override;
    void UpdateMovementBlends() override;
    // before + (after - before) x clamp01(blendingSmoothingSpeed x frame time).
    float BlendValue(float before, float after) const;

protected:
    void Awake() override;

private:
    int strafeXId = 0;
    int strafeYId = 0;
};

}  // namespace hs
