/*
 * Copies a controller's sprint, crouch, airborne and stick values into animator parameters in
 * LateUpdate. OnSprint and OnCrouch are called each time, and the base versions act only when the
 * value differs from their stored flag. The base walk blend is tweened when sprinting starts or
 * stops, and follows the stick's length while not sprinting. The hunter variant has no tween: it
 * signs the crouch blend by the direction of travel and eases two strafe blends.
 */
#include "player/CharacterAnimation.h"

#include "platform/core/Mathf.h"
#include "platform/engine/Time.h"
#include "platform/engine/TweenManager.h"
#include "player/ThirdPersonController.h"

namespace hs {

using media::Animator;

void CharacterAnimation::Awake() {
    crouchingId = Animator::StringToHash("Crouching");
    walkBlendId = Animator::StringToHash("WalkBlend");
    airborneId = Animator::StringToHash("Airborne");
    crouchBlendId = Animator::StringToHash("CrouchBlend");
}

void CharacterAnimation::OnDestroy() {
    // The tween's callbacks hold a raw animator pointer, so it must not run on after this
    // component.
    sprintBlendTween.Kill();
    onShouldResetPose.RemoveAllListeners();
}

void CharacterAnimation::LateUpdate() {
    ThirdPersonController* controller = Controller();
    if (controller == nullptr || !animator) return;
    OnSprint(controller->IsSprinting());
    OnCrouch(controller->IsCrouching());
    animator->SetBool(airborneId, controller->IsAirborne());
    UpdateMovementBlends();
}

void CharacterAnimation::OnSprint(bool sprinting) {
    if (sprinting == isSprinting) return;
    isSprinting = sprinting;
    // A quick toggle would otherwise leave two tweens writing the same parameter towards different
    // ends.
    sprintBlendTween.Kill();
    if (animator && Controller()) {
        media::Animator* target = animator.Get();
        const int id = walkBlendId;
        // When sprinting stops, the end value is the stick's length at this moment; later stick
        // changes do not move it.
        const float end = sprinting ? 2.0f : Controller()->GetInputVector().magnitude();
        sprintBlendTween = engine::TweenManager::Of(world()).To(
            [target, id] { return target->GetFloat(id); }, [target, id](float v) { target->SetFloat(id, v); }, end,
            sprintSmoothTime, {engine::Ref<engine::Object>(target), "WalkBlend"});
    }
    onShouldResetPose.Invoke();
}

void CharacterAnimation::OnCrouch(bool crouching) {
    if (crouching == isCrouching) return;
    isCrouching = crouching;
    if (animator) animator->SetBool(crouchingId, crouching);
    onShouldResetPose.Invoke();
}

void CharacterAnimation::UpdateMovementBlends() {
    const float stick = Controller() ? Controller()->GetInputVector().magnitude() : 0;
    animator->SetFloat(crouchBlendId, stick);
    // While sprinting the tween owns the walk blend.
    if (!isSprinting) animator->SetFloat(walkBlendId, stick);
}

// --- Hunter.

void HunterCharacterAnimation::Awake() {
    CharacterAnimation::Awake();
    strafeXId = Animator::StringToHash("StrafeXBlend");
    strafeYId = Animator::StringToHash("StrafeYBlend");
}

// Only the flag is kept, so a hunter's sprint change does not raise onShouldResetPose.
// UpdateMovementBlends reads the flag to double the strafe targets.
void HunterCharacterAnimation::OnSprint(bool sprinting) { isSprinting = sprinting; }

float HunterCharacterAnimation::BlendValue(float before, float after) const {
    // At speed 10 and a 0.02 s frame the share is 0.2: from 0 towards 1 the value goes to 0.2,
    // then 0.36. The clamp makes frames of 0.1 s or longer land on the target instead of
    // overshooting.
    return before + (after - before) * Mathf::Clamp01(blendingSmoothingSpeed * engine::Time::deltaTime());
}

void HunterCharacterAnimation::UpdateMovementBlends() {
    // LateUpdate has already checked the controller and the animator; any other caller must do so
    // too.
    ThirdPersonController* controller = Controller();
    const Vector2 stick = controller->GetInputVector();
    const float facing = Vector3::Dot(controller->GetHorizontalMove(), controller->MovementTransform()->forward());
    // Standing still or stepping purely sideways gives a dot near 0, which counts as forward so
    // that rounding noise does not flip the blend. A stick length of 0.8 while backing up gives
    // -0.8.
    const float sign = facing > 0 || Mathf::Approximately(facing, 0) ? 1.0f : -1.0f;
    animator->SetFloat(crouchBlendId, stick.magnitude() * sign);
    const float k = isSprinting ? 2.0f : 1.0f;
    animator->SetFloat(strafeXId, BlendValue(animator->GetFloat(strafeXId), stick.x * k));
    animator->SetFloat(strafeYId, BlendValue(animator->GetFloat(strafeYId), stick.y * k));
}

}  // namespace hs
