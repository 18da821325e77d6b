#pragma once

#include <cstdint>

#include "platform/core/Quaternion.h"
#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkCharacterController.h"
#include "platform/net/NetworkTypes.h"
#include "platform/physics/CharacterController.h"
#include "player/CharacterMovementStateHandler.h"
#include "player/PlayerNetworkInput.h"

namespace hs {

class AttachToWalls;
class AttachedPersonController;
class PlayerSpawner;
class StandHeightCheck;

// The networked movement state of one character set, in its wire order.
struct ThirdPersonControllerState {
    CharacterMovementStateHandler::State MovementState = CharacterMovementStateHandler::State::None;
    net::NetworkBool NetworkIsAirborne;
    net::NetworkBool NetworkIsCrouching;
    net::NetworkBool NetworkIsSprinting;
    Vector2 NetworkMoveInput;
    Vector3 NetworkHorizontalVelocity;
    float LookYaw = 0;
    float LookPitch = 0;
    float FallToAirborneTime = 0;
    std::uint32_t PreviousButtons = 0;
};
static_assert(net::WordCount<ThirdPersonControllerState>() == 13);

// Moves one character set's capsule from the player's input each tick: walk
// in the camera's yaw frame, sprint, crouch, jump, fall, turn, and hand over
// to the wall attachment while attached. The host simulates; every peer
// shows the networked result.
//
// The tick step only reads the input and this object's state and writes its
// networked state and the capsule, so a peer predicting its own player
// could run it too; what only such a copy does (the head-room check with its
// toast and the local crouch) is behind IsSimulatingOwnPlayer.
class ThirdPersonController : public net::NetworkBehaviourWithState<ThirdPersonControllerState> {
public:
    using State = CharacterMovementStateHandler::State;

    // --- Template values.
    engine::Ref<CharacterMovementStateHandler> characterMovementStateHandler;
    // The capsule that is moved; the player object's own when not set.
    engine::Ref<physics::CharacterController> characterController;
    engine::Ref<StandHeightCheck> heightCheck;
    float forwardSpeed = 0;
    float strafeSpeed = 0;
    float gravity = -9.81f;
    float mass = 0.1f;
    float rotationSmoothing = 10;
    float rootTurnSpeed = 120;
    float jumpHeight = 10;
    float sprintMultiplier = 2;
    float crouchMultiplier = 0.5f;
    float fallToAirborneMinDuration = 0.25f;
    float groundedStickVelocity = -2;

    engine::SceneEvent<bool> onIsAirborne;
    engine::SceneEvent<bool> onIsCrouching;
    engine::SceneEvent<bool> onIsSprinting;

    // The pitch aiming uses, copied from LookPitch every tick and frame.
    float AimPitch = 0;

    // --- Views (the last shown values while the object is not valid).
    bool IsNetworkObjectValid() const;
    State MovementState() const;
    bool IsAirborne() const;
    bool IsCrouching() const;
    bool IsSprinting() const;
    bool IsGrounded() const;
    float LookYaw() const;
    float LookPitch() const;
    CharacterMovementStateHandler* MovementStateHandler() const { return characterMovementStateHandler.Get(); }
    Vector3 GetHorizontalMove() const;
    Vector2 GetInputVector() const;
    // Where the character stands and faces: its capsule's object.
    engine::Transform* MovementTransform() const;
    net::NetworkCharacterController* NetworkController() const { return networkController.Get(); }
    physics::CharacterController* Capsule() const { return characterController.Get(); }
    PlayerSpawner* OwnerSpawner() const { return ownerSpawner.Get(); }
    bool IgnoreGroundCheck() const { return ignoreGroundCheck; }

    // --- Operations.
    void SetMovementState(State state);
    void TeleportTo(Vector3 position, Quaternion rotation);
    void ResetNetworkMotion();
    void ForceIdleMotion();
    void SetIgnoreGround(bool ignore) { ignoreGroundCheck = ignore; }
    void RotateControllerToYaw(float yawDegrees, float deltaTime);
    virtual void HandleRotation(Vector3 horizontalVelocity, float cameraYaw, float deltaTime);

    // The tick step after the lock check, with this tick's sanitised input
    // and delta time (FixedUpdateNetwork reads both).
    void SimulateTick(const PlayerNetworkInput& input, float dt);

    // Turns `target` about the world vertical by the rotate buttons at
    // `turnSpeed` degrees a second; false when the buttons give no turn.
    static bool TurnByRotateButtons(engine::Transform& target, const PlayerNetworkInput& input, float turnSpeed,
                                    float deltaTime);
    // The world right and forward axes turned by `yawDegrees`.
    static Vector3 YawForward(float yawDegrees);
    static Vector3 YawRight(float yawDegrees);
    // A pitch as the controller keeps it: wrapped to (-180, 180] and clamped to [-89, 89].
    static float NormalizePitch(float pitchDegrees);

protected:
    void Awake() override;
    void Spawned() override;
    void FixedUpdateNetwork() override;
    void Render() override;
    void OnDestroy() override;

    // The copy that simulates the player's own character (with prediction,
    // the owner's forward tick; without it, the host's own player).
    bool IsSimulatingOwnPlayer() const;
    void TurnToward(Quaternion target, float deltaTime);

private:
    void SimulateNormal(const PlayerNetworkInput& input, Vector2 stick, float dt);
    void LockedGravityStep(float dt);
    void ApplyMotionLock();
    void SetMotionFlags(bool crouching, bool sprinting);
    bool IsStandUpBlocked(const PlayerNetworkInput& input) const;
    void ReportBlockedStandUp();
    void RefreshAirborne(bool grounded, float verticalVelocity, float dt);
    bool CapsuleGrounded() const;
    void ApplyPresentation(bool force);

    engine::Ref<net::NetworkCharacterController> networkController;
    engine::Ref<AttachedPersonController> attachedController;
    engine::Ref<AttachToWalls> attachToWalls;
    engine::Ref<PlayerSpawner> ownerSpawner;

    State renderedMovementState = State::None;
    bool renderedAirborne = false;
    bool renderedCrouching = false;
    bool renderedSprinting = false;
    bool presentationInitialized = false;
    bool isCrouching = false;
    bool cantStandUpForced = false;
    bool ignoreGroundCheck = false;
};

// The hunter set's controller: its body always turns toward where the
// camera looks, and on other players' screens toward their last look.
class HunterThirdPersonController final : public ThirdPersonController {
public:
    void HandleRotation(Vector3 horizontalVelocity, float cameraYaw, float deltaTime) override;

protected:
    void LateUpdate() override;
};

}  // namespace hs
