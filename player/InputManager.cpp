/*
 * Turns the local player's keys, axes, stick and buttons into stored flags and a move vector, and
 * copies them into an input record on demand. Update refreshes that state each frame,
 * WriteNetworkInput reads it, and OnNetworkInputSubmitted then drops the one-shot presses, so a
 * press made between two polls lasts until it has been written. OnPlayerJoined ties the flags to
 * one player object: its life state decides whether gameplay input may be sent, and its movement
 * state handler picks attached or ground controls. Suspension overrides both, keeping the flags
 * clear and the record at its defaults.
 */
#include "player/InputManager.h"

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkInput.h"
#include "player/LocalCameraAim.h"
#include "player/camera/CameraManager.h"
#include "player/camera/NetworkCameraInputProvider.h"
#include "player/PlayerSpawner.h"

namespace hs {

namespace {

class InputManagerSource final : public ILocalInputManagerSource {
public:
    ILocalInputManager* Find() const override { return InputManager::Instance(); }
    ILocalInputManager* AddTo(engine::GameObject& owner) const override {
        return owner.AddComponent<InputManager>();
    }
};

}  // namespace

const ILocalInputManagerSource& InputManager::RoomSource() {
    static const InputManagerSource source;
    return source;
}

// Leaves `out` untouched when the reader has no record, so a caller must check the result before
// using it.
bool InputManager::GetSimulationInput(const net::NetworkBehaviour& reader, PlayerNetworkInput& out, float fallbackYaw,
                                      float fallbackPitch) {
    PlayerNetworkInput received;
    if (!reader.GetInput(received)) return false;
    out = received.SanitizedForSimulation(fallbackYaw, fallbackPitch);
    return true;
}

bool InputManager::GetSimulationButtons(const net::NetworkBehaviour& reader, std::uint32_t& buttons) {
    PlayerNetworkInput received;
    if (!reader.GetInput(received)) return false;
    buttons = received.SimulationButtons();
    return true;
}

// --- Binding and session.

void InputManager::OnPlayerJoined(net::NetworkObject* playerObject) {
    // Detaching first keeps a repeated join from leaving two sets of listeners, and makes a join
    // with no player or no spawner end up unbound.
    DetachFromPlayer();
    PlayerSpawner* spawner = playerObject ? playerObject->gameObject()->GetComponentInChildren<PlayerSpawner>(true)
                                          : nullptr;
    if (spawner == nullptr) return;
    playerSpawner = spawner;
    lifeStateListener =
        spawner->onLifeStateChanged.AddListener([this](PlayerLifeState state) { OnPlayerLifeStateChanged(state); });
    ensembleListener = spawner->onEnsembleChanged.AddListener(
        [this](PlayerEnsemble role, engine::GameObject* set) { OnPlayerEnsembleChanged(role, set); });
    TakeCameraInputs();
    // The listeners hear only later changes, so the current values are fed in by hand. The life
    // state goes last: for a player who is not alive it must drop the movement handler that the
    // ensemble call has just set.
    OnPlayerEnsembleChanged(spawner->GetEnsemble(), spawner->GetEnsembleObject());
    OnPlayerLifeStateChanged(spawner->NetworkedLifeState());
    Log::Info("input subbed to playerSpawner.");
}

// Without a rig both references become null. The mode is read here, at bind time, so SetMode has
// to come before OnPlayerJoined for the look axes to be switched off.
void InputManager::TakeCameraInputs() {
    CameraManager* rig = CameraManager::Instance();
    fpsCamInput = rig ? rig->FpsPanTiltInput.Get() : nullptr;
    tpsCamInput = rig ? rig->TpsOrbitalFollowInput.Get() : nullptr;
    if (inputMode != InputMode::Mobile) return;
    // On a phone looking is done by dragging.
    if (camera::InputAxisController* fps = fpsCamInput.Get()) {
        fps->SetControllerEnabled("Look X (Pan)", false);
        fps->SetControllerEnabled("Look Y (Tilt)", false);
    }
    if (camera::InputAxisController* tps = tpsCamInput.Get()) {
        tps->SetControllerEnabled("Look Orbit X", false);
        tps->SetControllerEnabled("Look Orbit Y", false);
    }
}

// Can be called when nothing is bound. The listener ids are cleared even if the spawner no longer
// resolves, and the movement handler is left for the caller to reset.
void InputManager::DetachFromPlayer() {
    if (PlayerSpawner* old = playerSpawner.Get()) {
        if (lifeStateListener) old->onLifeStateChanged.RemoveListener(lifeStateListener);
        if (ensembleListener) old->onEnsembleChanged.RemoveListener(ensembleListener);
    }
    lifeStateListener = {};
    ensembleListener = {};
    playerSpawner.Reset();
}

void InputManager::ResetForNetworkSession() {
    networkInputSuspended = false;
    paintModeOpen = false;
    DetachFromPlayer();
    ClearGameplayInput();
    // ClearGameplayInput leaves this flag alone, so it is reset separately. The mode, joystick and
    // camera aim source carry over to the next session.
    standUpButtonPressed = false;
    playerMovementStateHandler.Reset();
    fpsCamInput.Reset();
    tpsCamInput.Reset();
}

void InputManager::SetLocalMovementStateHandler(CharacterMovementStateHandler* handler) {
    playerMovementStateHandler = handler;
    if (handler) Log::Info("InputManager assigned local state handler to: " + handler->gameObject()->name());
}

void InputManager::OnPlayerEnsembleChanged(PlayerEnsemble, engine::GameObject* characterSet) {
    // A missing character set keeps the handler already held instead of clearing it.
    if (characterSet == nullptr) return;
    SetLocalMovementStateHandler(characterSet->GetComponentInChildren<CharacterMovementStateHandler>(true));
}

void InputManager::OnPlayerLifeStateChanged(PlayerLifeState state) {
    // Becoming alive restores nothing here. After a death the handler stays empty until
    // OnPlayerEnsembleChanged or SetLocalMovementStateHandler supplies one, and until then
    // IsAttached answers false.
    if (state == PlayerLifeState::Alive) return;
    ClearGameplayInput();
    playerMovementStateHandler.Reset();
}

void InputManager::OnDestroy() {
    Singleton<InputManager>::OnDestroy();
    DetachFromPlayer();
    onIsJumpingChanged.RemoveAllListeners();
    onIsCrouchingChanged.RemoveAllListeners();
    onIsSprintingChanged.RemoveAllListeners();
    onDetachPressed.RemoveAllListeners();
    onShootPressed.RemoveAllListeners();
}

// --- Flags.

void InputManager::SetJump(bool jump) {
    // A jump ends a crouch even when the jump flag is already set, which is why this precedes the
    // check for no change.
    if (jump) SetCrouch(false);
    if (jump == isJumping) return;
    isJumping = jump;
    onIsJumpingChanged.Invoke(jump);
}

void InputManager::SetSprint(bool sprint) {
    if (sprint) {
        // Sprint starts only while the stored vector or a climb hold counts as movement.
        // SetSprint(true) and SetCrouch(true) each cancel the other, and this cannot loop because
        // the calls with false go no further.
        if (isSprinting || !GetIsMoving()) return;
        SetCrouch(false);
        isSprinting = true;
        onIsSprintingChanged.Invoke(true);
        return;
    }
    // Released before the early return, so any SetSprint(false) ends a forced vector even with no
    // sprint running. After ForceInput(0, 0) on the ground, the next Update finds no movement,
    // calls this, and the stick is read again a frame later.
    forcedInput = false;
    if (!isSprinting) return;
    isSprinting = false;
    onIsSprintingChanged.Invoke(false);
}

void InputManager::SetCrouch(bool crouch) {
    if (crouch == isCrouching) return;
    // Sprint ends before the crouch flag changes, so listeners hear the end of sprint first and
    // never find both flags set.
    if (crouch) SetSprint(false);
    isCrouching = crouch;
    onIsCrouchingChanged.Invoke(crouch);
}

void InputManager::ToggleCrouch() {
    // Set on both halves of the toggle, going down as well as standing up. It stays set until
    // SetStandupButtonPressed, ForceIdleGameplayInput or a session reset clears it.
    standUpButtonPressed = true;
    SetCrouch(!isCrouching);
}

void InputManager::SetIsHoldingUp(bool held) {
    isHoldingUp = held;
    Log::Info(Format("IsHolding Up: {0}", held));
    // One button serves two purposes: attached, it only climbs; otherwise it also counts as
    // holding jump, which is sent as Attach. On the ground Update clears isHoldingUp in the next
    // frame, while on Mobile isHoldingJump stays until release.
    if (IsAttached()) {
        isHoldingJump = false;
        return;
    }
    isHoldingJump = held;
    Log::Info(Format("IsHolding Jump: {0}", held));
}

void InputManager::SetIsHoldingDown(bool held) {
    isHoldingDown = held;
    Log::Info(Format("IsHolding Down: {0}", held));
}

void InputManager::SetPaintModeOpen(bool open) {
    paintModeOpen = open;
    if (!open) return;
    // Update stops reading the ground keys while paint mode is open, so a Space held at this
    // moment would otherwise remain held until it closes.
    SetJump(false);
    isHoldingJump = false;
}

void InputManager::OnDetachIsPressed() {
    detachPressed = true;
    onDetachPressed.Invoke();
}

void InputManager::Shoot() {
    // A refused shot neither sets the flag nor tells the listeners.
    if (!CanSendGameplayInput()) return;
    shootPressed = true;
    Log::Info("Shooting !");
    onShootPressed.Invoke();
}

void InputManager::ForceInput(int x, int y) {
    forcedInput = true;
    // Stored unclamped, and kept only in Mobile mode: on PC the next GetInputVector overwrites it
    // with the axes.
    inputVector = Vector2{static_cast<float>(x), static_cast<float>(y)};
}

bool InputManager::IsAttached() const {
    const CharacterMovementStateHandler* handler = playerMovementStateHandler.Get();
    return handler && handler->CurrentState() == CharacterMovementStateHandler::State::Attached;
}

// --- Frame.

Vector2 InputManager::GetInputVector() {
    if (inputMode == InputMode::PC) {
        const engine::InputState& in = world().input();
        inputVector = Vector2{in.GetAxis("Horizontal"), in.GetAxis("Vertical")};
    } else if (!forcedInput) {
        const ui::Joystick* stick = joystick.Get();
        inputVector = stick ? Vector2{stick->Horizontal(), stick->Vertical()} : Vector2{};
    }
    return ClampedInputVector();
}

Vector2 InputManager::ClampedInputVector() const {
    // Only vectors longer than 1 are scaled, so a half-pushed stick keeps its strength: (1, 1)
    // becomes about (0.71, 0.71), while (0.5, 0) stays as it is.
    return inputVector.sqrMagnitude() > 1.0f ? inputVector.normalized() : inputVector;
}

bool InputManager::GetIsMoving() const {
    const bool stick = inputVector.x != 0 || inputVector.y != 0;
    if (IsAttached()) return stick || isHoldingUp || isHoldingDown;
    return stick;
}

void InputManager::Update() {
    // Repeated every frame because the button setters can still raise flags during a suspension.
    if (networkInputSuspended) {
        ClearGameplayInput();
        return;
    }
    // Called for its side effect: it refreshes inputVector, which GetIsMoving and GetNetworkInput
    // read without polling again.
    GetInputVector();
    const engine::InputState& in = world().input();
    const bool pc = inputMode == InputMode::PC;
    if (pc && in.GetKeyDown(engine::KeyCode::L)) roleTogglePressed = true;

    if (IsAttached()) {
        SetSprint(false);
        SetCrouch(false);
        // On Mobile the on-screen buttons own the hold flags, so only PC overwrites them from
        // keys.
        if (pc) {
            isHoldingUp = in.GetKey(engine::KeyCode::Space);
            isHoldingDown = in.GetKey(engine::KeyCode::C);
            isHoldingJump = false;
            if (in.GetKeyDown(engine::KeyCode::LeftShift)) OnDetachIsPressed();
        }
        return;
    }
    isHoldingUp = false;
    isHoldingDown = false;
    if (!GetIsMoving()) SetSprint(false);
    if (!pc || paintModeOpen) return;
    // At most one of these acts per frame: Space wins over LeftShift, and LeftShift over C.
    if (in.GetKeyDown(engine::KeyCode::Space)) SetJump(true);
    else if (in.GetKeyDown(engine::KeyCode::LeftShift)) SetSprint(!isSprinting);
    else if (in.GetKeyDown(engine::KeyCode::C)) ToggleCrouch();
    isHoldingJump = in.GetKey(engine::KeyCode::Space);
}

// --- Network.

bool InputManager::CanSendGameplayInput() const {
    if (networkInputSuspended) return false;
    const PlayerSpawner* bound = playerSpawner.Get();
    // With no player bound, input may be sent; a bound player must be alive.
    return bound == nullptr || bound->NetworkedLifeState() == PlayerLifeState::Alive;
}

PlayerNetworkInput InputManager::GetNetworkInput(float cameraYaw, float cameraPitch, bool hasAimRay,
                                                 Vector3 aimRayOrigin, Vector3 aimRayDirection) const {
    PlayerNetworkInput record;
    if (networkInputSuspended) return record;
    const bool maySend = CanSendGameplayInput();
    record.Move = maySend ? PlayerNetworkInput::SanitizeStick(inputVector) : Vector2{};
    // The angles are filled in even when gameplay input may not be sent, so the view direction
    // still reaches the host for a player who is not alive.
    record.CameraYaw = PlayerNetworkInput::IsNonFinite(cameraYaw) ? 0 : cameraYaw;
    record.CameraPitch = PlayerNetworkInput::IsNonFinite(cameraPitch) ? 0 : cameraPitch;
    const bool usable = PlayerNetworkInput::IsUsableAimRay(aimRayOrigin, aimRayDirection);
    record.AimRayOrigin = usable ? aimRayOrigin : Vector3{};
    record.AimRayDirection = usable ? PlayerNetworkInput::NormalizeAimDirection(aimRayDirection) : Vector3{};
    // A usable origin and direction are stored even when this ends up false, so a reader must test
    // HasAimRay before using the ray.
    record.HasAimRay = hasAimRay && usable && maySend;
    if (!maySend) return record;
    using B = PlayerInputButton;
    record.Set(B::Jump, isJumping);
    record.Set(B::Sprint, isSprinting);
    record.Set(B::Crouch, isCrouching);
    record.Set(B::Attach, isHoldingJump);
    record.Set(B::ClimbUp, isHoldingUp);
    record.Set(B::ClimbDown, isHoldingDown);
    record.Set(B::Detach, detachPressed);
    record.Set(B::ToggleRole, roleTogglePressed);
    record.Set(B::Shoot, shootPressed);
    record.Set(B::RotateLeft, isRotateLeftHeld);
    record.Set(B::RotateRight, isRotateRightHeld);
    record.Set(B::PaintMode, paintModeOpen);
    return record;
}

void InputManager::WriteNetworkInput(net::NetworkInput& sink) {
    // A stand-in for the player's eyes, when one is set, else the local rig.
    const auto* source = dynamic_cast<const ILocalCameraAimSource*>(cameraAimSource.Get());
    // A component that does not implement ILocalCameraAimSource fails the cast just as an unset
    // one does, and the rig answers instead.
    const LocalCameraAim aim = source ? source->GetLocalCameraAim() : NetworkCameraInputProvider::GetLocalCameraAim();
    sink.Set(GetNetworkInput(aim.yaw, aim.pitch, aim.hasAimRay, aim.aimRayOrigin, aim.aimRayDirection));
}

// Must follow the write, or presses would be lost before they are sent. Holds, sprint and crouch
// persist across ticks; jump goes through SetJump so that its listeners hear it end.
void InputManager::OnNetworkInputSubmitted() {
    SetJump(false);
    detachPressed = false;
    roleTogglePressed = false;
    shootPressed = false;
}

void InputManager::SetNetworkInputSuspended(bool suspended) {
    if (suspended == networkInputSuspended) return;
    networkInputSuspended = suspended;
    // Clearing on both edges keeps a press from before or during the suspension from being sent
    // after it.
    ClearGameplayInput();
}

// Uses the setters for jump, sprint and crouch so that listeners hear of real changes. Paint mode
// and the stand-up flag are kept.
void InputManager::ClearGameplayInput() {
    SetJump(false);
    SetSprint(false);
    SetCrouch(false);
    forcedInput = false;
    isHoldingJump = false;
    isHoldingUp = false;
    isHoldingDown = false;
    isRotateLeftHeld = false;
    isRotateRightHeld = false;
    detachPressed = false;
    roleTogglePressed = false;
    shootPressed = false;
    inputVector = Vector2{};
}

void InputManager::ForceIdleGameplayInput() {
    ClearGameplayInput();
    standUpButtonPressed = false;
}

}  // namespace hs
