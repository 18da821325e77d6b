/*
 * Moves a networked character in fixed ticks where this object has state authority, and turns the
 * networked result into presentation events. FixedUpdateNetwork fetches an input record,
 * SimulateTick cleans it and stores the look angles, then either the wall-attached controller or
 * SimulateNormal moves the body. Render compares the networked state with the last rendered values
 * and fires events on change. A movement lock replaces the input-driven tick with a standstill or
 * a gravity-only step. PreviousButtons is written last in a tick, because the jump test needs the
 * buttons of the tick before.
 */
#include "player/ThirdPersonController.h"

#include <cmath>

#include "foundation/GameText.h"
#include "foundation/ToastManager.h"
#include "platform/core/Mathf.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkRunner.h"
#include "player/AttachToWalls.h"
#include "player/AttachedPersonController.h"
#include "player/InputManager.h"
#include "player/PlayerSpawner.h"
#include "player/StandHeightCheck.h"

namespace hs {

using physics::CollisionFlags;

// --- Helpers.

Vector3 ThirdPersonController::YawForward(float yawDegrees) {
    return Quaternion::AngleAxis(yawDegrees, Vector3::up) * Vector3::forward;
}

Vector3 ThirdPersonController::YawRight(float yawDegrees) {
    return Quaternion::AngleAxis(yawDegrees, Vector3::up) * Vector3::right;
}

// Maps an angle to the range -180 to 180, then limits it to 89 degrees either way. For example 350
// becomes -10, -10 wraps to 350 and returns to -10, and 200 becomes -160 and is clamped to -89.
float ThirdPersonController::NormalizePitch(float pitchDegrees) {
    float wrapped = pitchDegrees - 360.0f * std::floor(pitchDegrees / 360.0f);
    wrapped = Mathf::Clamp(wrapped, 0.0f, 360.0f);
    if (wrapped > 180.0f) wrapped -= 360.0f;
    return Mathf::Clamp(wrapped, -89.0f, 89.0f);
}

bool ThirdPersonController::TurnByRotateButtons(engine::Transform& target, const PlayerNetworkInput& input,
                                                float turnSpeed, float deltaTime) {
    // Holding both buttons gives 0, which returns false and lets the caller apply its normal
    // turning. With a turnSpeed of 90 and a tick of 0.02 s, one button turns the target by 1.8
    // degrees.
    const float turn = (input.IsSet(PlayerInputButton::RotateRight) ? 1.0f : 0.0f) -
                       (input.IsSet(PlayerInputButton::RotateLeft) ? 1.0f : 0.0f);
    if (deltaTime <= 0 || Mathf::Approximately(turn, 0.0f) || turnSpeed <= 0) return false;
    target.SetRotation(Quaternion::AngleAxis(turn * turnSpeed * deltaTime, Vector3::up) * target.rotation());
    return true;
}

// --- Views.

bool ThirdPersonController::IsNetworkObjectValid() const { return Object() != nullptr && Object()->IsValid(); }

ThirdPersonController::State ThirdPersonController::MovementState() const {
    // The rendered copy answers only while there is no valid network object; the three flag
    // getters below follow the same rule.
    return IsNetworkObjectValid() ? Net().MovementState : renderedMovementState;
}
bool ThirdPersonController::IsAirborne() const {
    return IsNetworkObjectValid() ? bool(Net().NetworkIsAirborne) : renderedAirborne;
}
bool ThirdPersonController::IsCrouching() const {
    return IsNetworkObjectValid() ? bool(Net().NetworkIsCrouching) : renderedCrouching;
}
bool ThirdPersonController::IsSprinting() const {
    return IsNetworkObjectValid() ? bool(Net().NetworkIsSprinting) : renderedSprinting;
}
bool ThirdPersonController::IsGrounded() const {
    const net::NetworkCharacterController* ncc = networkController.Get();
    return ncc != nullptr && ncc->IsSpawned() && ncc->Grounded();
}
float ThirdPersonController::LookYaw() const { return IsNetworkObjectValid() ? Net().LookYaw : 0.0f; }
float ThirdPersonController::LookPitch() const { return IsNetworkObjectValid() ? Net().LookPitch : 0.0f; }
Vector3 ThirdPersonController::GetHorizontalMove() const {
    return IsNetworkObjectValid() ? Net().NetworkHorizontalVelocity : Vector3{};
}
Vector2 ThirdPersonController::GetInputVector() const {
    return IsNetworkObjectValid() ? Net().NetworkMoveInput : Vector2{};
}

engine::Transform* ThirdPersonController::MovementTransform() const {
    // The capsule's transform comes first because that is the object Move shifts; position and
    // rotation must be read and written on the same one.
    const physics::CharacterController* capsule = characterController.Get();
    return capsule ? capsule->transform() : transform();
}

bool ThirdPersonController::CapsuleGrounded() const {
    const physics::CharacterController* capsule = characterController.Get();
    return capsule != nullptr && capsule->isGrounded();
}

// Without prediction only the host simulates, so this is the host's own
// player; a predicting owner would add "and this is a forward tick".
bool ThirdPersonController::IsSimulatingOwnPlayer() const { return HasInputAuthority(); }

// --- Life cycle.

void ThirdPersonController::Awake() {
    // The network controller is looked up first, since the capsule is taken from it when none was
    // assigned.
    networkController = GetComponentInParent<net::NetworkCharacterController>(true);
    if (!characterController) {
        net::NetworkCharacterController* ncc = networkController.Get();
        characterController = ncc ? ncc->Controller() : GetComponentInParent<physics::CharacterController>(true);
    }
    attachedController = GetComponentInChildren<AttachedPersonController>(true);
    attachToWalls = GetComponentInChildren<AttachToWalls>(true);
    ownerSpawner = GetComponentInParent<PlayerSpawner>(true);
}

void ThirdPersonController::Spawned() {
    if (HasStateAuthority() && Net().MovementState == State::None) NetWrite().MovementState = State::Normal;
    // Forcing sends all three flags to listeners once, even when they are false, so they start
    // from a known state.
    ApplyPresentation(true);
}

void ThirdPersonController::OnDestroy() {
    onIsAirborne.RemoveAllListeners();
    onIsCrouching.RemoveAllListeners();
    onIsSprinting.RemoveAllListeners();
}

void ThirdPersonController::Render() {
    if (!IsNetworkObjectValid()) return;
    AimPitch = Net().LookPitch;
    ApplyPresentation(false);
}

void ThirdPersonController::ApplyPresentation(bool force) {
    if (!IsNetworkObjectValid()) return;
    const ThirdPersonControllerState& s = Net();
    // After a forced or first pass, a flag is announced only when it differs from the value
    // rendered last.
    const bool all = force || !presentationInitialized;
    if (all || s.MovementState != renderedMovementState) {
        renderedMovementState = s.MovementState;
        if (CharacterMovementStateHandler* handler = characterMovementStateHandler.Get())
            handler->SetState(s.MovementState);
    }
    const bool airborne = s.NetworkIsAirborne, crouching = s.NetworkIsCrouching, sprinting = s.NetworkIsSprinting;
    if (all || airborne != renderedAirborne) onIsAirborne.Invoke(airborne);
    if (all || crouching != renderedCrouching) onIsCrouching.Invoke(crouching);
    if (all || sprinting != renderedSprinting) onIsSprinting.Invoke(sprinting);
    renderedAirborne = airborne;
    renderedCrouching = crouching;
    renderedSprinting = sprinting;
    presentationInitialized = true;
}

// --- The tick.

void ThirdPersonController::FixedUpdateNetwork() {
    if (!IsNetworkObjectValid() || !HasStateAuthority()) return;
    const float dt = Runner()->DeltaTime();
    // The lock is tested before any input is fetched, so a locked player's stick and look angles
    // are not applied.
    if (const PlayerSpawner* owner = ownerSpawner.Get(); owner && owner->IsMovementLocked()) {
        if (owner->IsMapMoveTransitionLocked()) LockedGravityStep(dt);
        else ApplyMotionLock();
        // With the stored buttons cleared, the first tick after the lock has no earlier buttons to
        // compare with.
        NetSet(&ThirdPersonControllerState::PreviousButtons, 0u);
        return;
    }
    PlayerNetworkInput input;
    // Without an input record the whole tick is skipped: no movement, no gravity, and
    // PreviousButtons stays as it was.
    if (!InputManager::GetSimulationInput(*this, input, Net().LookYaw, Net().LookPitch)) return;
    SimulateTick(input, dt);
}

void ThirdPersonController::SimulateTick(const PlayerNetworkInput& input, float dt) {
    const Vector2 stick = PlayerNetworkInput::SanitizeStick(input.Move);
    NetSet(&ThirdPersonControllerState::NetworkMoveInput, stick);
    // A NaN or infinite yaw keeps the last good one, and the pitch below does the same. A bad
    // value stored here would reach the movement vectors and the body's rotation.
    if (!PlayerNetworkInput::IsNonFinite(input.CameraYaw)) NetSet(&ThirdPersonControllerState::LookYaw, input.CameraYaw);
    const float pitch = PlayerNetworkInput::IsNonFinite(input.CameraPitch) ? Net().LookPitch
                                                                            : NormalizePitch(input.CameraPitch);
    NetSet(&ThirdPersonControllerState::LookPitch, Mathf::Clamp(pitch, -89.0f, 89.0f));
    AimPitch = Net().LookPitch;
    // Everything below steers by what the host keeps, never by the
    // record's own floats: the sanitised stick and the last finite yaw.
    PlayerNetworkInput steered = input;
    steered.Move = stick;
    steered.CameraYaw = Net().LookYaw;

    // The wall logic runs before the state is tested, so attaching or letting go during this call
    // already decides which branch this tick takes.
    if (AttachToWalls* walls = attachToWalls.Get()) walls->Simulate(*this, steered);
    if (Net().MovementState == State::Attached) {
        SetMotionFlags(false, false);
        // An attached character counts as airborne, and its fall timer is held at zero so that a
        // later drop starts counting afresh.
        NetSet(&ThirdPersonControllerState::NetworkIsAirborne, true);
        NetSet(&ThirdPersonControllerState::FallToAirborneTime, 0.0f);
        AttachedPersonController* attached = attachedController.Get();
        const Vector3 horizontal = attached ? attached->Simulate(steered, networkController.Get(), dt) : Vector3{};
        NetSet(&ThirdPersonControllerState::NetworkHorizontalVelocity, horizontal);
    } else {
        SimulateNormal(steered, stick, dt);
    }
    // This has to follow the simulation: written earlier, it would make the jump test compare this
    // tick's buttons with themselves.
    NetSet(&ThirdPersonControllerState::PreviousButtons, input.Buttons);
}

bool ThirdPersonController::IsStandUpBlocked(const PlayerNetworkInput& input) const {
    // Only a player who was crouching last tick and has now released crouch can be blocked.
    // cantStandUpForced prevents a second report for the same attempt; SimulateNormal clears it
    // once the crouch button is set again on the ground.
    if (!IsSimulatingOwnPlayer() || !isCrouching || input.IsSet(PlayerInputButton::Crouch) || cantStandUpForced)
        return false;
    const InputManager* local = InputManager::Instance();
    StandHeightCheck* check = heightCheck.Get();
    // The capsule cast comes last, so it runs only when the stand-up button was pressed and the
    // other conditions hold.
    return local && local->StandUpButtonPressed() && check && !check->CanStandUp();
}

void ThirdPersonController::ReportBlockedStandUp() {
    cantStandUpForced = true;
    if (InputManager* local = InputManager::Instance()) {
        // The local input is put back to crouching, so that its stand-up request does not stay
        // pending.
        local->SetStandupButtonPressed(false);
        local->SetCrouch(true);
    }
    if (ToastManager* toasts = ToastManager::Instance())
        toasts->ShowToastError(GameText::Get("Player_NotEnoughSpaceToStand"));
}

// Works in a fixed order: crouch and sprint, horizontal velocity, turning, vertical speed, the
// capsule move, then the results. Ground contact is sampled before the move to decide what the
// player may do and again after it to decide what is stored.
void ThirdPersonController::SimulateNormal(const PlayerNetworkInput& input, Vector2 stick, float dt) {
    net::NetworkCharacterController* ncc = networkController.Get();
    const bool grounded = (ncc && ncc->Grounded()) || CapsuleGrounded();
    const bool crouchBit = input.IsSet(PlayerInputButton::Crouch);
    if (crouchBit && grounded) cantStandUpForced = false;

    const bool blocked = IsStandUpBlocked(input);
    bool crouch;
    if (blocked) {
        crouch = true;
        if (InputManager* local = InputManager::Instance()) local->SetCrouch(true);
    } else {
        // Crouching normally needs ground contact; ignoreGroundCheck lets the button alone decide,
        // even in the air.
        crouch = ignoreGroundCheck ? crouchBit : crouchBit && grounded;
    }
    // Sprint requires ground, a moving stick and no crouch, so the two speed multipliers below
    // never combine.
    const bool sprint = input.IsSet(PlayerInputButton::Sprint) && grounded && !crouch && (stick.x != 0 || stick.y != 0);
    const float yaw = input.CameraYaw;
    SetMotionFlags(crouch, sprint);
    isCrouching = crouch;

    const float factor = sprint ? sprintMultiplier : crouch ? crouchMultiplier : 1.0f;
    // The stick is taken relative to the camera's yaw, not the body's. With a stick of (0, 1), a
    // forwardSpeed of 4 and a sprintMultiplier of 1.5, the character runs at 6 along the camera's
    // heading.
    Vector3 velocity = (YawRight(yaw) * (stick.x * strafeSpeed) + YawForward(yaw) * (stick.y * forwardSpeed)) * factor;
    const Vector3 previous = Net().NetworkHorizontalVelocity;
    // In the air the last horizontal velocity carries on and the stick has no effect. When that
    // velocity was zero, the stick still applies, so a standing jump can be steered until it has a
    // velocity to keep.
    if (!grounded && (previous.x != 0 || previous.y != 0 || previous.z != 0)) velocity = previous;

    // The rotate buttons take precedence; HandleRotation runs only when they turned nothing.
    // Velocity is already fixed here, so turning the body does not bend this tick's path.
    if (engine::Transform* body = MovementTransform(); !TurnByRotateButtons(*body, input, rootTurnSpeed, dt))
        HandleRotation(velocity, yaw, dt);

    float v = ncc ? ncc->Velocity().y : 0.0f;
    // A non-finite vertical speed would spread into the position through Move, so it restarts from
    // zero.
    if (PlayerNetworkInput::IsNonFinite(v)) v = 0;
    // A jump needs a fresh press, so holding the button does not repeat it on landing, and a
    // blocked stand-up suppresses it.
    const bool jump = !blocked && grounded && input.WasPressed(PlayerInputButton::Jump, Net().PreviousButtons);
    if (blocked) ReportBlockedStandUp();
    if (jump) {
        NetSet(&ThirdPersonControllerState::NetworkIsAirborne, true);
        // Launch speed from v² = 2gh; gravity must be negative for the root to exist. A gravity of
        // -20 and a jumpHeight of 1.6 give sqrt(64) = 8.
        v = std::sqrt(-2.0f * gravity * jumpHeight);
    } else if (!grounded) {
        // Gravity accumulates tick by tick, scaled by mass: -20 with a mass of 2 and a tick of
        // 0.02 s changes v by -0.8.
        v += gravity * mass * dt;
    } else {
        // On the ground a fixed speed replaces the accumulated one, so fall speed does not build
        // up while standing.
        v = groundedStickVelocity;
    }

    engine::Transform* body = MovementTransform();
    // The position is kept to measure how far the capsule really got, which may be less than was
    // asked for.
    const Vector3 before = body->position();
    physics::CharacterController* capsule = characterController.Get();
    const CollisionFlags flags = capsule ? capsule->Move((velocity + Vector3::up * v) * dt) : CollisionFlags::None;
    bool groundedAfter = HasAny(flags, CollisionFlags::Below) || CapsuleGrounded();
    // Hitting a ceiling ends the rise at once; otherwise the character would hang there until
    // gravity had used up the upward speed.
    if (HasAny(flags, CollisionFlags::Above) && v > 0) v = 0;
    // The capsule can still report ground on the take-off tick. While v is positive that contact
    // is discarded, or RefreshAirborne would clear the airborne flag set a moment ago. If a
    // ceiling cut v to 0 and the feet touch ground, the character stays grounded.
    if (jump) {
        if (groundedAfter && v <= 0) {
            if (v < 0) v = groundedStickVelocity;
        } else {
            groundedAfter = false;
        }
    } else if (groundedAfter && v < 0) {
        v = groundedStickVelocity;
    }

    if (ncc) {
        const Vector3 moved = body->position() - before;
        // Horizontal speed comes from the real displacement, so a wall shows up as a lower speed:
        // 0.05 moved in 0.02 s gives 2.5. Vertical speed keeps the computed v, and the dt test
        // avoids a division by zero.
        ncc->SetVelocity(dt > 0 ? Vector3{moved.x / dt, v, moved.z / dt} : Vector3{0, v, 0});
        ncc->SetGrounded(groundedAfter);
    }
    // This stores the intended velocity, not the measured one; it is what the next airborne tick
    // carries on with.
    NetSet(&ThirdPersonControllerState::NetworkHorizontalVelocity, velocity);
    RefreshAirborne(groundedAfter, v, dt);
}

// Decides when leaving the ground without a jump counts as airborne, so that short gaps and steps
// do not trigger it. With a minimum of 0.1 s and ticks of 0.04 s, the timer reads 0.04, 0.08, then
// 0.12, and the third falling tick sets the flag. Landing clears both timer and flag.
void ThirdPersonController::RefreshAirborne(bool grounded, float verticalVelocity, float dt) {
    if (grounded) {
        NetSet(&ThirdPersonControllerState::FallToAirborneTime, 0.0f);
        NetSet(&ThirdPersonControllerState::NetworkIsAirborne, false);
        return;
    }
    // Ticks with no downward speed add nothing to the timer, but do not reset it either.
    if (Net().NetworkIsAirborne || verticalVelocity >= 0) return;
    ThirdPersonControllerState& s = NetWrite();
    s.FallToAirborneTime += dt;
    if (s.FallToAirborneTime >= fallToAirborneMinDuration) {
        s.FallToAirborneTime = 0;
        s.NetworkIsAirborne = true;
    }
}

void ThirdPersonController::SetMotionFlags(bool crouching, bool sprinting) {
    NetSet(&ThirdPersonControllerState::NetworkIsCrouching, crouching);
    NetSet(&ThirdPersonControllerState::NetworkIsSprinting, sprinting);
}

// Leaves the airborne flag and the vertical speed alone, so a character locked in mid-air keeps
// both.
void ThirdPersonController::ApplyMotionLock() {
    NetSet(&ThirdPersonControllerState::NetworkMoveInput, Vector2{});
    NetSet(&ThirdPersonControllerState::NetworkHorizontalVelocity, Vector3{});
    SetMotionFlags(false, false);
}

// Lets a locked character drop to the ground without any sideways movement. The vertical rules
// match SimulateNormal: a fixed speed on the ground, accumulated gravity in the air, and no upward
// speed after a ceiling hit.
void ThirdPersonController::LockedGravityStep(float dt) {
    ApplyMotionLock();
    net::NetworkCharacterController* ncc = networkController.Get();
    physics::CharacterController* capsule = characterController.Get();
    if (ncc == nullptr || capsule == nullptr || dt <= 0) return;
    const bool grounded = ncc->Grounded() || capsule->isGrounded();
    const Vector3 velocity = ncc->Velocity();
    float v = PlayerNetworkInput::IsFinite(velocity) ? velocity.y : 0.0f;
    v = grounded ? groundedStickVelocity : v + gravity * mass * dt;
    const CollisionFlags flags = capsule->Move(Vector3::up * (v * dt));
    const bool groundedAfter = HasAny(flags, CollisionFlags::Below) || capsule->isGrounded();
    if (HasAny(flags, CollisionFlags::Above) && v > 0) v = 0;
    else if (groundedAfter && v < 0) v = groundedStickVelocity;
    ncc->SetVelocity(Vector3{0, v, 0});
    ncc->SetGrounded(groundedAfter);
    NetSet(&ThirdPersonControllerState::NetworkHorizontalVelocity, Vector3{});
    RefreshAirborne(groundedAfter, v, dt);
}

// --- Turning.

void ThirdPersonController::TurnToward(Quaternion target, float deltaTime) {
    engine::Transform* body = MovementTransform();
    // Each call covers a fraction of the remaining angle, so turning slows down as it nears the
    // target. A rotationSmoothing of 10 with a tick of 0.02 s covers a fifth of what is left.
    body->SetRotation(Quaternion::Slerp(body->rotation(), target, rotationSmoothing * deltaTime));
}

void ThirdPersonController::HandleRotation(Vector3 horizontalVelocity, float, float deltaTime) {
    // A velocity near zero has no usable direction, so a character that stops keeps its last
    // facing.
    if (!PlayerNetworkInput::IsFinite(horizontalVelocity) ||
        horizontalVelocity.sqrMagnitude() <= PlayerNetworkInput::MinAimDirectionSqrLength)
        return;
    TurnToward(Quaternion::LookRotation(horizontalVelocity, Vector3::up), deltaTime);
}

void ThirdPersonController::RotateControllerToYaw(float yawDegrees, float deltaTime) {
    TurnToward(Quaternion::AngleAxis(yawDegrees, Vector3::up), deltaTime);
}

// The hunter ignores the velocity and follows the camera, so it also turns while standing and does
// not turn away when strafing.
void HunterThirdPersonController::HandleRotation(Vector3, float cameraYaw, float deltaTime) {
    RotateControllerToYaw(cameraYaw, deltaTime);
}

// Another player's hunter on a client: face where it last looked.
void HunterThirdPersonController::LateUpdate() {
    if (HasInputAuthority() || HasStateAuthority() || !IsNetworkObjectValid()) return;
    // Outside the normal state, such as when attached to a wall, the look yaw does not drive the
    // body.
    if (MovementState() != State::Normal) return;
    RotateControllerToYaw(LookYaw(), engine::Time::deltaTime());
}

// --- Operations.

void ThirdPersonController::SetMovementState(State state) {
    // Returning on an unchanged state means the attach steps below run once on entry, not on each
    // repeated call.
    if (!IsNetworkObjectValid() || Net().MovementState == state) return;
    ThirdPersonControllerState& s = NetWrite();
    s.MovementState = state;
    s.FallToAirborneTime = 0;
    if (state != State::Attached) return;
    s.NetworkIsSprinting = false;
    s.NetworkIsCrouching = false;
    s.NetworkIsAirborne = true;
    // Speed from before the attach is dropped, so it cannot come back when the character lets go.
    if (net::NetworkCharacterController* ncc = networkController.Get()) ncc->SetVelocity(Vector3{});
    if (AttachedPersonController* attached = attachedController.Get()) attached->AlignRotationTargetToController();
}

void ThirdPersonController::TeleportTo(Vector3 position, Quaternion rotation) {
    if (!IsNetworkObjectValid()) return;
    if (!networkController) networkController = GetComponentInParent<net::NetworkCharacterController>(true);
    if (net::NetworkCharacterController* ncc = networkController.Get()) {
        ncc->Teleport(position, rotation);
        ncc->SetVelocity(Vector3{});
    } else {
        MovementTransform()->SetPositionAndRotation(position, rotation);
    }
    // Without this, a character that arrives in mid-air would carry on with its old horizontal
    // velocity.
    NetWrite().NetworkHorizontalVelocity = Vector3{};
    // Arriving also ends a wall attachment, since the wall is no longer at hand.
    SetMovementState(State::Normal);
}

// Clears motion and buttons but leaves the movement state and the local crouch memory alone;
// ForceIdleMotion resets those as well.
void ThirdPersonController::ResetNetworkMotion() {
    if (!IsNetworkObjectValid() || !HasStateAuthority()) return;
    ApplyMotionLock();
    NetWrite().NetworkIsAirborne = false;
    NetWrite().PreviousButtons = 0;
    if (net::NetworkCharacterController* ncc = networkController.Get()) ncc->Teleport();
}

void ThirdPersonController::ForceIdleMotion() {
    if (!IsNetworkObjectValid() || !HasStateAuthority()) return;
    SetMovementState(State::Normal);
    ApplyMotionLock();
    ThirdPersonControllerState& s = NetWrite();
    s.NetworkIsAirborne = false;
    s.NetworkIsCrouching = false;
    s.NetworkIsSprinting = false;
    s.PreviousButtons = 0;
    // These two fields are not networked state and need their own reset. A leftover isCrouching
    // would let the next tick treat the character as trying to stand up.
    isCrouching = false;
    cantStandUpForced = false;
    if (net::NetworkCharacterController* ncc = networkController.Get()) ncc->Teleport();
}

}  // namespace hs
