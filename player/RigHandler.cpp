/*
 * Blends animation rig weights when a character crouches or changes movement state. Event handlers
 * choose a target weight, and UpdateConstraintWeight starts a tween towards it over
 * weightChangeBlendTime, after killing the one that constraint had. isCrouching filters out
 * repeated crouch events. The hunter variant adds a second body aim and an arm constraint, whose
 * tween is held apart from the map.
 */
#include "player/RigHandler.h"

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/TweenManager.h"
#include "player/PlayerSpawner.h"
#include "player/ThirdPersonController.h"

namespace hs {

namespace {

// Both closures hold the raw constraint pointer, so the owners kill these tweens in OnDestroy.
template <class Constraint>
engine::Tween TweenWeight(engine::World& world, Constraint* constraint, float end, float duration) {
    return engine::TweenManager::Of(world).To([constraint] { return constraint->weight(); },
                                              [constraint](float w) { constraint->SetWeight(w); }, end, duration,
                                              {engine::Ref<engine::Object>(constraint), "weight"});
}

}  // namespace

void RigHandler::Awake() {
    if (PlayerSpawner* spawner = playerSpawner.Get()) {
        ensembleListener = spawner->onEnsembleChanged.AddListener(
            [this](PlayerEnsemble role, engine::GameObject* set) { OnPlayerEnsembleChanged(role, set); });
        spawner->SubToVariantAttachementEvents(
            [this](CharacterMovementStateHandler::State state) { OnMovementStateChanged(state); }, this);
    }
    ListenToCrouch();
    if (bodyAim) weightTweens[bodyAim.Get()] = {};
}

void RigHandler::ListenToCrouch() {
    if (ThirdPersonController* controller = thirdPersonController.Get())
        crouchListener = controller->onIsCrouching.AddListener([this](bool crouching) { OnCrouch(crouching); });
}

void RigHandler::OnDestroy() {
    for (auto& [constraint, tween] : weightTweens) tween.Kill();
    if (PlayerSpawner* spawner = playerSpawner.Get()) spawner->onEnsembleChanged.RemoveListener(ensembleListener);
    if (ThirdPersonController* controller = thirdPersonController.Get())
        controller->onIsCrouching.RemoveListener(crouchListener);
}

void RigHandler::OnPlayerEnsembleChanged(PlayerEnsemble, engine::GameObject* characterSet) {
    // A null set clears the stored handler, so MovementStateHandler() does not keep pointing into
    // the previous set.
    playerMovementStateHandler =
        characterSet ? characterSet->GetComponentInChildren<CharacterMovementStateHandler>(true) : nullptr;
    if (playerMovementStateHandler)
        Log::Info("Assigned Movement STate Handler" + name() + "to: " + playerMovementStateHandler->name());
}

void RigHandler::OnMovementStateChanged(CharacterMovementStateHandler::State state) {
    UpdateConstraintWeight(state == CharacterMovementStateHandler::State::Normal, bodyAim.Get());
}

void RigHandler::OnCrouch(bool crouching) {
    // Repeats stop here and leave a running fade alone. An initial "not crouching" event also
    // matches the starting value and starts no fade.
    if (crouching == isCrouching) return;
    isCrouching = crouching;
    UpdateConstraintWeight(!crouching, bodyAim.Get());
}

void RigHandler::UpdateConstraintWeight(bool active, media::MultiAimConstraint* constraint) {
    if (constraint == nullptr) return;
    // Without this kill, two tweens would write the same weight during a quick crouch and stand.
    // The map index creates an empty tween for a constraint it has not met.
    weightTweens[constraint].Kill();
    weightTweens[constraint] = TweenWeight(world(), constraint, active ? 1.0f : 0.0f, weightChangeBlendTime);
    Log::Info(Format("Updated Crouching for Rig: {0} to {1}", constraint->name(), active));
}

// --- Hunter.

void HunterRigHandler::Awake() {
    ListenToCrouch();
    if (bodyAim) weightTweens[bodyAim.Get()] = {};
    if (bodyAimX) weightTweens[bodyAimX.Get()] = {};
}

void HunterRigHandler::OnDestroy() {
    // The arm's tween is not in weightTweens, so the base class loop would not reach it.
    armTween.Kill();
    RigHandler::OnDestroy();
}

void HunterRigHandler::OnCrouch(bool crouching) {
    if (crouching == isCrouching) return;
    isCrouching = crouching;
    RigHandler::UpdateConstraintWeight(!crouching, bodyAimX.Get());
    RigHandler::UpdateConstraintWeight(!crouching, bodyAim.Get());
    // The constraint type selects the float overload: the arm goes to 0.167 when crouched and back
    // to 1 when standing, while the body aims go to 0 and 1.
    UpdateConstraintWeight(crouching ? CrouchedArmWeight : 1.0f, armIK.Get());
}

void HunterRigHandler::UpdateConstraintWeight(float weight, media::TwoBoneIKConstraint* constraint) {
    if (constraint == nullptr) return;
    armTween.Kill();
    armTween = TweenWeight(world(), constraint, weight, weightChangeBlendTime);
    Log::Info(Format("Updated Crouching for Rig: {0} to {1}", constraint->name(), weight));
}

}  // namespace hs
