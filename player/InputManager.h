#pragma once

#include "foundation/GameTypes.h"
#include "foundation/Singleton.h"
#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"
#include "platform/camera/InputAxisController.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/ui/Joystick.h"
#include "player/CharacterMovementStateHandler.h"
#include "player/IPlayerStateListener.h"
#include "player/PlayerNetworkInput.h"
#include "rooms/ILocalInputManager.h"

namespace hs::net {
class NetworkBehaviour;
}

namespace hs {

class PlayerSpawner;

// The local player's controls on this peer: keyboard keys and axes (PC) or
// the on-screen stick and buttons (Mobile) become flags, and once a network
// tick the flags become the input record the host simulates from.
//
// On the simulating side GetSimulationInput is the one way game code reads
// a received record: whatever a peer sent, it hands on only finite floats.
class InputManager final : public Singleton<InputManager>, public IPlayerStateListener, public ILocalInputManager {
public:
    static constexpr int kExecutionOrder = -1;
    using InputMode = hs::InputMode;

    InputMode inputMode = InputMode::PC;
    engine::SceneEvent<bool> onIsJumpingChanged;
    engine::SceneEvent<bool> onIsCrouchingChanged;
    engine::SceneEvent<bool> onIsSprintingChanged;
    engine::SceneEvent<> onDetachPressed;
    engine::SceneEvent<> onShootPressed;

    // The finder and maker of this World's input manager, for the registry.
    static const ILocalInputManagerSource& RoomSource();

    // Host: this tick's record of the reader's input authority, sanitised
    // (see PlayerNetworkInput::SanitizedForSimulation); false without one.
    static bool GetSimulationInput(const net::NetworkBehaviour& reader, PlayerNetworkInput& out,
                                   float fallbackYaw = 0, float fallbackPitch = 0);
    // The same record's buttons alone, for a reader that needs no floats.
    static bool GetSimulationButtons(const net::NetworkBehaviour& reader, std::uint32_t& buttons);

    // --- Binding and session.
    void OnPlayerJoined(net::NetworkObject* playerObject) override;
    void DetachFromPlayer();
    void ResetForNetworkSession() override;
    void SetMode(InputMode mode) override { inputMode = mode; }
    InputMode GetInputMode() const { return inputMode; }
    void SetJoystick(ui::Joystick* stick) { joystick = stick; }
    // What gives each record its angles and aim ray in place of the local
    // camera rig (an ILocalCameraAimSource); without one the rig does.
    void SetCameraAimSource(engine::Component* source) { cameraAimSource = source; }
    void SetLocalMovementStateHandler(CharacterMovementStateHandler* handler);
    CharacterMovementStateHandler* GetLocalMovementStateHandler() const { return playerMovementStateHandler.Get(); }
    void OnPlayerLifeStateChanged(PlayerLifeState state);
    void OnPlayerEnsembleChanged(PlayerEnsemble role, engine::GameObject* characterSet) override;
    PlayerSpawner* BoundPlayer() const { return playerSpawner.Get(); }

    // --- Buttons and keys.
    void SetJump(bool jump);
    void SetSprint(bool sprint);
    void SetCrouch(bool crouch);
    void ToggleCrouch();
    void SetIsHoldingUp(bool held);
    void SetIsHoldingDown(bool held);
    void SetRotateLeftHeld(bool held) { isRotateLeftHeld = held; }
    void SetRotateRightHeld(bool held) { isRotateRightHeld = held; }
    void OnDetachIsPressed();
    void Shoot();
    void ForceInput(int x, int y);
    void ResetForceInput() { forcedInput = false; }
    void SetStandupButtonPressed(bool pressed) { standUpButtonPressed = pressed; }
    // Paint mode hides the jump, sprint and crouch buttons; their keys go too.
    void SetPaintModeOpen(bool open);

    // --- Flags.
    bool IsJumping() const { return isJumping; }
    bool IsCrouching() const { return isCrouching; }
    bool IsSprinting() const { return isSprinting; }
    bool IsHoldingJump() const { return isHoldingJump; }
    bool IsHoldingUp() const { return isHoldingUp; }
    bool IsHoldingDown() const { return isHoldingDown; }
    bool IsRotateLeftHeld() const { return isRotateLeftHeld; }
    bool IsRotateRightHeld() const { return isRotateRightHeld; }
    bool StandUpButtonPressed() const { return standUpButtonPressed; }
    bool IsPaintModeOpen() const { return paintModeOpen; }
    bool IsNetworkInputSuspended() const override { return networkInputSuspended; }

    // --- Network.
    PlayerNetworkInput GetNetworkInput(float cameraYaw, float cameraPitch, bool hasAimRay, Vector3 aimRayOrigin,
                                       Vector3 aimRayDirection) const;
    void WriteNetworkInput(net::NetworkInput& sink) override;
    void OnNetworkInputSubmitted() override;
    void SetNetworkInputSuspended(bool suspended) override;
    void ClearGameplayInput();
    void ForceIdleGameplayInput();
    bool CanSendGameplayInput() const;

    // --- Queries.
    // Reads the move vector afresh (axes or stick) and answers it at most
    // length 1; the stored vector stays as read.
    Vector2 GetInputVector();
    bool GetIsMoving() const;

protected:
    void Update() override;
    void OnDestroy() override;

private:
    bool IsAttached() const;
    // The local rig's look controllers; switched off on a phone.
    void TakeCameraInputs();
    Vector2 ClampedInputVector() const;

    engine::Ref<PlayerSpawner> playerSpawner;
    engine::ListenerId lifeStateListener;
    engine::ListenerId ensembleListener;
    engine::Ref<ui::Joystick> joystick;
    engine::Ref<engine::Component> cameraAimSource;
    engine::Ref<camera::InputAxisController> fpsCamInput;
    engine::Ref<camera::InputAxisController> tpsCamInput;
    engine::Ref<CharacterMovementStateHandler> playerMovementStateHandler;

    bool isJumping = false;
    bool isCrouching = false;
    bool isSprinting = false;
    bool isHoldingJump = false;
    bool isHoldingUp = false;
    bool isHoldingDown = false;
    bool isRotateLeftHeld = false;
    bool isRotateRightHeld = false;
    bool standUpButtonPressed = false;
    Vector2 inputVector;
    bool forcedInput = false;
    bool detachPressed = false;
    bool roleTogglePressed = false;
    bool shootPressed = false;
    bool networkInputSuspended = false;
    bool paintModeOpen = false;
};

}  // namespace hs
