/*
 * Connects the on-screen gameplay panel to the local player and turns presses into input, camera
 * and pose calls. OnPlayerJoined listens to the player's spawner, whose events choose the role's
 * buttons; a further listener, on the movement handler of the current character set, picks the
 * variants within that role. The panel keeps one listener id per event, so an old listener has to
 * be removed before a new id is stored. Paint mode opens through TE_PaintButtonClicked and ends in
 * TE_PaintUIClosed or ResetForLobby, which also cuts a running shot cooldown short.
 */
#include "player/GameplayButtonsUI.h"

#include <algorithm>
#include <string>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/ui/FindChild.h"
#include "player/GameplayButtonsUILocalPlayerBinder.h"
#include "player/IHunterShotCooldown.h"
#include "player/InputManager.h"
#include "player/PlayerSpawner.h"
#include "player/PosesHandler.h"
#include "player/PosesUI.h"
#include "player/camera/CameraDragPanel.h"
#include "player/camera/CameraManager.h"
#include "player/camera/NetworkCameraInputProvider.h"
#include "player/camera/PaintModeCameraDragPanel.h"
#include "rooms/FusionRoomFlow.h"

namespace hs {

namespace {

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* go = object.Get()) go->SetActive(shown);
}

bool IsShown(const engine::Ref<engine::GameObject>& object) {
    const engine::GameObject* go = object.Get();
    return go && go->activeSelf();
}

// The World's input manager; a press without one is logged and dropped.
InputManager* Input() {
    InputManager* input = InputManager::Instance();
    if (!input) Log::Warning("GameplayButtonsUI: the input manager is missing; the press is ignored.");
    return input;
}

// The first behaviour found with the interface supplies the value. With none, the result 0 makes
// ShootCooldown skip its wait.
float ShotCooldownSeconds() {
    for (engine::Behaviour* b : engine::World::Current().FindObjectsOfType<engine::Behaviour>())
        if (const auto* source = dynamic_cast<const IHunterShotCooldown*>(b)) return source->HunterShotCooldownSeconds();
    return 0;
}

}  // namespace

// --- Life cycle.

void GameplayButtonsUI::Awake() {
    if (FusionRoomFlow* flow = FusionRoomFlow::Instance()) {
        // The callback holds a Ref instead of a bare this, so an event that arrives after the
        // panel is gone does nothing.
        engine::Ref<GameplayButtonsUI> self(this);
        roomFlowListener = flow->onMyPlayerJoined.AddListener([self](net::NetworkObject* player) {
            if (GameplayButtonsUI* panel = self.Get()) panel->OnPlayerJoined(player);
        });
    } else {
        Log::Warning("GameplayButtonsUI: the room flow is missing; the panel waits for its binder.");
    }
    ResolveReticle();
    // References set in the scene win; the child paths are tried only for those left empty.
    if (engine::GameObject* hunter = hunterButtonsParent.Get()) {
        if (engine::Transform* image = !shootCooldownImage ? hunter->transform()->Find(CooldownImagePath) : nullptr)
            shootCooldownImage = image->gameObject()->GetComponent<ui::Image>();
        if (engine::Transform* button = !shootButton ? hunter->transform()->Find(ShootButtonPath) : nullptr)
            shootButton = button->gameObject()->GetComponent<ui::Button>();
    }
    if (ui::Image* fill = shootCooldownImage.Get()) fill->SetFillAmount(0);
    // Every panel keeps itself bound through a binder.
    if (!GetComponent<GameplayButtonsUILocalPlayerBinder>()) gameObject()->AddComponent<GameplayButtonsUILocalPlayerBinder>();
}

void GameplayButtonsUI::OnEnable() {
    // OnDisable took the reticle away, so a panel that already has a player registers it again.
    // Before the first player, OnPlayerJoined does that.
    if (localPlayerSpawner) BindReticle();
}

void GameplayButtonsUI::OnDisable() {
    // A rotate button held while the panel closes may not report its release, which would leave
    // the hold set in the input manager.
    ClearRotateInput();
    NetworkCameraInputProvider::ClearLocalAimReticle(aimReticle.Get());
}

void GameplayButtonsUI::OnDestroy() {
    ClearRotateInput();
    NetworkCameraInputProvider::ClearLocalAimReticle(aimReticle.Get());
    if (FusionRoomFlow* flow = FusionRoomFlow::Instance()) flow->onMyPlayerJoined.RemoveListener(roomFlowListener);
    DropPlayerBinding();
    localPlayerSpawner = nullptr;
}

void GameplayButtonsUI::ResolveReticle() {
    // An assigned reticle is kept. A search that finds nothing is repeated at the next bind.
    if (aimReticle || !gameplayUI) return;
    if (engine::Transform* found = ui::FindChildByName(*gameplayUI->transform(), ReticleName))
        aimReticle = found->gameObject()->GetComponent<ui::RectTransform>();
}

void GameplayButtonsUI::BindReticle() {
    ResolveReticle();
    if (ui::RectTransform* reticle = aimReticle.Get()) NetworkCameraInputProvider::SetLocalAimReticle(reticle);
}

// --- Binding.

void GameplayButtonsUI::DropPlayerBinding() {
    // The spawner reference itself stays; OnPlayerJoined replaces it and OnDestroy clears it.
    if (PlayerSpawner* old = localPlayerSpawner.Get()) {
        old->onLifeStateChanged.RemoveListener(lifeStateListener);
        old->onEnsembleChanged.RemoveListener(ensembleListener);
    }
    lifeStateListener = {};
    ensembleListener = {};
    if (CharacterMovementStateHandler* handler = playerMovementStateHandler.Get())
        handler->onStateChanged.RemoveListener(movementListener);
    // Forgetting the handler matters: BindMovementStateHandler subscribes only when the handler
    // differs from the stored one, so a stale reference would leave the panel without movement
    // events.
    playerMovementStateHandler = nullptr;
    movementListener = {};
}

void GameplayButtonsUI::OnPlayerJoined(net::NetworkObject* playerObject) {
    PlayerSpawner* spawner = playerObject ? playerObject->gameObject()->GetComponent<PlayerSpawner>() : nullptr;
    // Checked before anything is dropped, so an object without a spawner does not disturb the
    // present binding here.
    if (!spawner) return;
    DropPlayerBinding();
    localPlayerSpawner = spawner;
    engine::Ref<GameplayButtonsUI> self(this);
    lifeStateListener = spawner->onLifeStateChanged.AddListener([self](PlayerLifeState state) {
        if (GameplayButtonsUI* panel = self.Get()) panel->OnLifeStateChanged(state);
    });
    ensembleListener = spawner->onEnsembleChanged.AddListener([self](PlayerEnsemble role, engine::GameObject* set) {
        if (GameplayButtonsUI* panel = self.Get()) panel->OnPlayerEnsembleChanged(role, set);
    });
    // The events report later changes, so the present state is applied by hand. For a spectator
    // the second call still binds the movement handler but leaves the role parents hidden;
    // otherwise it repeats what OnLifeStateChanged has just applied, without a second
    // subscription.
    OnLifeStateChanged(spawner->NetworkedLifeState());
    ApplyCurrentRole();
    if (InputManager* input = InputManager::Instance()) input->SetJoystick(joystick.Get());
    BindReticle();
    BindPosesHandler(*spawner);
    if (CameraDragPanel* drag = cameraDragPanel.Get()) drag->InitPanel();
    if (PaintModeCameraDragPanel* paintDrag = paintModeCameraDragPanel.Get()) paintDrag->InitPanel();
    Log::Info("ui buttons gameplay subbed to playerSpawner.");
}

void GameplayButtonsUI::BindPosesHandler(PlayerSpawner& player) {
    posesHandler = player.GetComponentInChildren<PosesHandler>(true);
    if (!posesHandler) Log::Warning("GameplayButtonsUI: the player has no poses handler; its poses stay off.");
    // The handler is handed over even when it is null.
    PosesUI* panel = poseUI ? poseUI->GetComponent<PosesUI>() : nullptr;
    if (panel)
        panel->InitPosesHandler(posesHandler.Get());
    else
        Log::Warning("GameplayButtonsUI: the pose panel has no PosesUI; it is not bound.");
}

// The text passed in completes the warning with the consequence. The caller decides what a null
// result means: paint mode opens anyway, while closing it skips the pose.
PosesHandler* GameplayButtonsUI::PosesOrWarn(const char* what) const {
    PosesHandler* poses = posesHandler.Get();
    if (!poses) Log::Warning(std::string("GameplayButtonsUI: no poses handler is bound; ") + what);
    return poses;
}

void GameplayButtonsUI::ApplyCurrentRole() {
    if (PlayerSpawner* spawner = localPlayerSpawner.Get())
        OnPlayerEnsembleChanged(spawner->NetworkedPlayerState(), spawner->GetEnsembleObject());
}

void GameplayButtonsUI::OnLifeStateChanged(PlayerLifeState state) {
    // Hiding the parents is enough to take away both roles' buttons. On the way back
    // ApplyCurrentRole shows the right parent again, but the paint and pose panels stay closed
    // until the player opens them.
    if (state == PlayerLifeState::Spectator) {
        ClearRotateInput();
        Show(paintUI, false);
        Show(poseUI, false);
        Show(hiderButtonsParent, false);
        Show(hunterButtonsParent, false);
        return;
    }
    ApplyCurrentRole();
}

void GameplayButtonsUI::OnPlayerEnsembleChanged(PlayerEnsemble role, engine::GameObject* characterSet) {
    // Comes before the checks below, so a null character set also removes the listener from the
    // old handler.
    BindMovementStateHandler(role, characterSet);
    PlayerSpawner* spawner = localPlayerSpawner.Get();
    // A role event can arrive while the player spectates; returning here keeps it from reopening
    // the buttons that OnLifeStateChanged hid.
    if ((spawner && spawner->NetworkedLifeState() == PlayerLifeState::Spectator) || !characterSet) {
        ClearRotateInput();
        return;
    }
    Log::Info("Trying To Sub to hunterr ! && Trying to subbed to hider");
    // A rotation held as a hider must not carry over into the hunter role.
    if (role == PlayerEnsemble::Hunter) ClearRotateInput();
    Show(hiderButtonsParent, role == PlayerEnsemble::Hider);
    Show(hunterButtonsParent, role == PlayerEnsemble::Hunter);
}

void GameplayButtonsUI::BindMovementStateHandler(PlayerEnsemble role, engine::GameObject* characterSet) {
    CharacterMovementStateHandler* handler =
        characterSet ? characterSet->GetComponentInChildren<CharacterMovementStateHandler>(true) : nullptr;
    // Subscribing again to the same handler would overwrite the stored id and leave the first
    // listener with no way to remove it.
    if (handler != playerMovementStateHandler.Get()) {
        if (CharacterMovementStateHandler* old = playerMovementStateHandler.Get())
            old->onStateChanged.RemoveListener(movementListener);
        playerMovementStateHandler = handler;
        movementListener = {};
        if (handler) {
            engine::Ref<GameplayButtonsUI> self(this);
            movementListener = handler->onStateChanged.AddListener([self](CharacterMovementStateHandler::State s) {
                if (GameplayButtonsUI* panel = self.Get()) panel->OnMovementStateChanged(s);
            });
        }
    }
    // Stored even when the handler is unchanged, because OnMovementStateChanged receives just the
    // state and needs the role to pick the button set.
    playerMovementButtonsRole = role;
    ApplyMovementButtons(role, handler ? handler->CurrentState() : CharacterMovementStateHandler::State::None);
}

// Normal shows the normal buttons and jump; Attached shows the attached and attached-up ones and
// hides jump; None, used when there is no handler, leaves jump alone. The other role's objects are
// not touched, since OnPlayerEnsembleChanged hides them through their parent.
void GameplayButtonsUI::ApplyMovementButtons(PlayerEnsemble role, CharacterMovementStateHandler::State state) {
    using State = CharacterMovementStateHandler::State;
    const bool hunter = role == PlayerEnsemble::Hunter;
    Show(hunter ? hunterButtonsNormal : hiderButtonsNormal, state == State::Normal);
    Show(hunter ? hunterButtonsAttached : hiderButtonsAttached, state == State::Attached);
    Show(hunter ? hunterButtonsAttachedUp : hiderButtonsAttachedUp, state == State::Attached);
    Show(hunter ? hunterButtonsJump : hiderButtonsJump, state != State::Attached);
}

void GameplayButtonsUI::OnMovementStateChanged(CharacterMovementStateHandler::State state) {
    // A held rotation ends with the attachment, even if the button is still down.
    if (state != CharacterMovementStateHandler::State::Attached) ClearRotateInput();
    ApplyMovementButtons(playerMovementButtonsRole, state);
    Log::Info(Format("Attachment changed for {0}: {1}", ToString(playerMovementButtonsRole), ToString(state)));
}

// Asks for the manager directly instead of through Input(), so clearing during teardown logs no
// ignored press.
void GameplayButtonsUI::ClearRotateInput() {
    if (InputManager* input = InputManager::Instance()) {
        input->SetRotateLeftHeld(false);
        input->SetRotateRightHeld(false);
    }
}

// --- Buttons.

void GameplayButtonsUI::TE_JumpButtonClicked() {
    if (InputManager* input = Input()) {
        input->SetStandupButtonPressed(true);
        input->SetJump(true);
    }
}

void GameplayButtonsUI::TE_JumpButtonHeld(bool held) {
    if (InputManager* input = Input()) {
        input->SetStandupButtonPressed(true);
        input->SetIsHoldingUp(held);
    }
}

void GameplayButtonsUI::TE_DownButtonHeld(bool held) {
    if (InputManager* input = Input()) input->SetIsHoldingDown(held);
}

void GameplayButtonsUI::TE_SprintButtonHeld(bool held) {
    InputManager* input = Input();
    if (!input) return;
    // Holding forces the input to (0, 1) and letting go resets it, so a press needs its matching
    // release.
    if (held)
        input->ForceInput(0, 1);
    else
        input->ResetForceInput();
    input->SetStandupButtonPressed(true);
    input->SetSprint(held);
}

void GameplayButtonsUI::TE_CrouchButtonClicked() {
    if (InputManager* input = Input()) input->ToggleCrouch();
}

void GameplayButtonsUI::TE_DetachButtonClicked() {
    if (InputManager* input = Input()) input->OnDetachIsPressed();
}

void GameplayButtonsUI::TE_RotateLeftButtonHeld(bool held) {
    if (InputManager* input = InputManager::Instance()) input->SetRotateLeftHeld(held);
}

void GameplayButtonsUI::TE_RotateRightButtonHeld(bool held) {
    if (InputManager* input = InputManager::Instance()) input->SetRotateRightHeld(held);
}

void GameplayButtonsUI::TE_ShootButtonClicked() {
    // The running routine is the lock: presses during a cooldown are dropped before they reach the
    // input manager.
    if (shootCooldownRoutine.IsRunning()) return;
    InputManager* input = Input();
    if (!input) return;
    input->Shoot();
    // With neither an image nor a button there is nothing to animate or lock, so the panel adds no
    // wait of its own.
    if (shootCooldownImage || shootButton) shootCooldownRoutine = StartCoroutine(ShootCooldown());
}

engine::Coroutine GameplayButtonsUI::ShootCooldown() {
    // Read once per shot, so a value that changes during the wait counts from the next shot on.
    const float cooldown = ShotCooldownSeconds();
    if (cooldown > 0) {
        if (ui::Image* fill = shootCooldownImage.Get()) fill->SetFillAmount(1);
        if (ui::Button* button = shootButton.Get()) button->SetInteractable(false);
        float elapsed = 0;
        // With a cooldown of 2 seconds, 0.5 elapsed gives a fill of 1 - 0.25 = 0.75. A last frame
        // that overshoots to 2.1 is clamped, so the fill ends at 0 and not below. The image is
        // fetched anew after the yield because it may have gone in the meantime.
        while (elapsed < cooldown) {
            co_yield nullptr;
            elapsed += engine::Time::deltaTime();
            if (ui::Image* fill = shootCooldownImage.Get())
                fill->SetFillAmount(1 - std::clamp(elapsed / cooldown, 0.0f, 1.0f));
        }
    }
    if (ui::Image* fill = shootCooldownImage.Get()) fill->SetFillAmount(0);
    if (ui::Button* button = shootButton.Get()) button->SetInteractable(true);
}

void GameplayButtonsUI::ResetShootCooldown() {
    // A stopped coroutine does not reach its own closing lines, so the fill and the button are
    // restored here; otherwise the button could stay disabled.
    if (shootCooldownRoutine.IsRunning()) StopCoroutine(shootCooldownRoutine);
    shootCooldownRoutine = {};
    if (ui::Image* fill = shootCooldownImage.Get()) fill->SetFillAmount(0);
    if (ui::Button* button = shootButton.Get()) button->SetInteractable(true);
}

// --- Paint, pose and settings entries.

void GameplayButtonsUI::TE_WhistleButtonClicked() {
    PlayerSpawner* player = localPlayerSpawner.Get();
    if (!player) {
        Log::Warning("GameplayButtonsUI: no local player is bound; the whistle is ignored.");
        return;
    }
    // Goes to the player's spawner, not through the input manager as shooting does.
    player->RequestWhistle();
}

void GameplayButtonsUI::TE_PoseButtonClicked() {
    // Posing only covers an open paint panel. The mode stays on, which is how
    // TE_HidePoseButtonClicked knows to bring the panel back.
    if (IsShown(paintUI)) {
        SetInPaintMode(true);
        Show(paintUI, false);
    }
    Show(poseUI, true);
}

void GameplayButtonsUI::TE_HidePoseButtonClicked() {
    if (isInPaintMode) Show(paintUI, true);
    Show(poseUI, false);
}

// Paint mode paints the body as it stands (the idle mesh) or as it poses.
// A hider on a wall, or without the head room to stand, has neither, so
// paint mode stays shut and the player hears why, as from the pose panel.
bool GameplayButtonsUI::TryShowBodyToPaint() {
    PosesHandler* poses = PosesOrWarn("paint mode shows the body as it stands.");
    // Without a handler there is no pose to test, so paint mode opens with the body as it is.
    if (!poses) return true;
    const CharacterMovementStateHandler* movement = playerMovementStateHandler.Get();
    // A missing movement handler counts as not attached.
    if (!movement || movement->CurrentState() != CharacterMovementStateHandler::State::Attached) {
        poses->TrySetPose(-1);
        // The attempt is judged by its effect: an active pose or the static mesh will do, and
        // neither means refusal.
        if (poses->IsPosing() || poses->IsStaticMeshShown()) return true;
    }
    Log::Info("GameplayButtonsUI: no room to stand here; paint mode stays closed.");
    PosesUI::ShowCantStandHere();
    return false;
}

void GameplayButtonsUI::TE_PaintButtonClicked() {
    // Asked first, so a refusal comes before the mode flag, the panels or the camera change.
    if (!TryShowBodyToPaint()) return;
    SetInPaintMode(true);
    Show(gameplayUI, false);
    Show(paintUI, true);
    SetPaintModeCameraActive(true);
    // Paint mode starts with camera control off, so the brush and colour tools show.
    // UpdatePaintModeControls reads this setting back from the rig and therefore has to follow it.
    if (CameraManager* rig = CameraManager::Instance()) rig->SetPaintModeCameraControlActive(false);
    UpdatePaintModeControls();
}

void GameplayButtonsUI::TE_PaintUIClosed() {
    SetInPaintMode(false);
    Show(gameplayUI, true);
    Show(paintUI, false);
    // UpdatePaintModeControls hides these two while camera control is on; closing paint mode from
    // there has to bring them back.
    if (!IsShown(poseButton)) Show(poseButton, true);
    if (!IsShown(settingsButton)) Show(settingsButton, true);
    // Replaces the body that TryShowBodyToPaint put up for painting with the player's current
    // pose.
    if (PosesHandler* poses = PosesOrWarn("the pose is not re-applied.")) poses->ApplyCurrentPose();
    SetPaintModeCameraActive(false);
}

void GameplayButtonsUI::TE_TogglePaintModeCameraControlActive(bool on) {
    if (CameraManager* rig = CameraManager::Instance()) rig->SetPaintModeCameraControlActive(on);
    // The controls follow the rig's own answer, not the argument, so they match what the rig
    // really does.
    UpdatePaintModeControls();
}

void GameplayButtonsUI::TE_SettingsButton(bool show) {
    // Outside paint mode the paint panel is left alone; otherwise closing the settings would open
    // it.
    if (isInPaintMode) Show(paintUI, !show);
    Show(settingsUi, show);
}

// The keys follow the hidden gameplay buttons: no jumping or clinging with
// the body shown as paint mode's still mesh.
void GameplayButtonsUI::SetInPaintMode(bool on) {
    isInPaintMode = on;
    if (InputManager* input = InputManager::Instance()) input->SetPaintModeOpen(on);
}

void GameplayButtonsUI::SetPaintModeCameraActive(bool on) {
    if (CameraManager* rig = CameraManager::Instance()) rig->SetPaintModeCameraActive(on);
    // The ordinary drag panel gives way while the paint camera is active. Its paint mode
    // counterpart depends on camera control instead, in UpdatePaintModeControls.
    if (CameraDragPanel* drag = cameraDragPanel.Get()) drag->gameObject()->SetActive(!on);
}

void GameplayButtonsUI::UpdatePaintModeControls() {
    CameraManager* rig = CameraManager::Instance();
    // Without a rig there is no state to mirror, so the controls stay as they are.
    if (!rig) return;
    const bool c = rig->IsPaintModeCameraControlActive();
    if (PaintModeCameraDragPanel* paintDrag = paintModeCameraDragPanel.Get()) paintDrag->gameObject()->SetActive(c);
    Show(moveModeControlOutline, c);
    Show(zoomSlider, c);
    // These are the reverse group: they vanish while the player moves the camera and return when
    // painting resumes, in exchange for the zoom slider and the move outline.
    for (const auto* object :
         {&paintModeControlButtonOutline, &brushSlider, &ColorPicker, &EyeDropper, &ColorSlider, &poseButton,
          &settingsButton})
        Show(*object, !c);
    Log::Info(Format("Control Mode Active {0}", c));
}

// Goes further than TE_PaintUIClosed: the pose and settings panels close too and the shoot button
// is freed at once. The player binding and its listeners are kept.
void GameplayButtonsUI::ResetForLobby() {
    // Paint mode's idle mesh goes with paint mode.
    if (isInPaintMode || IsShown(paintUI))
        if (PosesHandler* poses = posesHandler.Get()) poses->ApplyCurrentPose();
    // Has to follow the pose check above, which reads the flag that this call clears.
    SetInPaintMode(false);
    ClearRotateInput();
    ResetShootCooldown();
    if (CameraManager* rig = CameraManager::Instance()) {
        rig->SetPaintModeCameraControlActive(false);
        rig->SetPaintModeCameraActive(false);
    }
    Show(poseUI, false);
    Show(paintUI, false);
    Show(settingsUi, false);
    // Hidden by hand because UpdatePaintModeControls does not run here.
    if (PaintModeCameraDragPanel* paintDrag = paintModeCameraDragPanel.Get()) paintDrag->gameObject()->SetActive(false);
}

}  // namespace hs
