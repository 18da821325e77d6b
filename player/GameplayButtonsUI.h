#pragma once

#include "foundation/GameTypes.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/net/NetworkObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "player/CharacterMovementStateHandler.h"
#include "player/IPlayerStateListener.h"

namespace hs {

class CameraDragPanel;
class PaintModeCameraDragPanel;
class PlayerSpawner;
class PosesHandler;

// The local player's on-screen gameplay panel: the stick, each role's
// button set with the buttons of the current movement state, the reticle,
// the shoot button and its cooldown, and the paint, pose and settings
// entries. Every press becomes a call on the input manager or the camera
// rig; a missing scene object, input manager or room flow is logged and
// skipped.
class GameplayButtonsUI final : public engine::Behaviour, public IPlayerStateListener {
public:
    static constexpr const char* ReticleName = "Reticle";
    static constexpr const char* ShootButtonPath = "Btn_Shoot";
    static constexpr const char* CooldownImagePath = "Btn_Shoot/CooldownImage";

    // Scene values.
    engine::Ref<engine::GameObject> poseUI, paintUI, gameplayUI, settingsUi;
    engine::Ref<ui::RectTransform> aimReticle;
    engine::Ref<CameraDragPanel> cameraDragPanel;
    engine::Ref<PaintModeCameraDragPanel> paintModeCameraDragPanel;
    engine::Ref<engine::GameObject> paintModeControlButtonOutline, moveModeControlOutline, zoomSlider, brushSlider,
        EyeDropper, ColorPicker, ColorSlider, poseButton, settingsButton;
    engine::Ref<engine::GameObject> hiderButtonsParent, hiderButtonsNormal, hiderButtonsAttached,
        hiderButtonsAttachedUp, hiderButtonsJump;
    engine::Ref<engine::GameObject> hunterButtonsParent, hunterButtonsNormal, hunterButtonsAttached,
        hunterButtonsAttachedUp, hunterButtonsJump;
    engine::Ref<ui::Joystick> joystick;
    engine::Ref<ui::Image> shootCooldownImage;
    engine::Ref<ui::Button> shootButton;

    // --- Buttons.
    void TE_JumpButtonClicked();
    void TE_JumpButtonHeld(bool held);
    void TE_DownButtonHeld(bool held);
    void TE_SprintButtonHeld(bool held);
    void TE_CrouchButtonClicked();
    void TE_DetachButtonClicked();
    void TE_RotateLeftButtonHeld(bool held);
    void TE_RotateRightButtonHeld(bool held);
    void TE_ShootButtonClicked();
    void TE_WhistleButtonClicked();
    void TE_PoseButtonClicked();
    void TE_HidePoseButtonClicked();
    void TE_PaintButtonClicked();
    void TE_PaintUIClosed();
    void TE_TogglePaintModeCameraControlActive(bool on);
    void TE_SettingsButton(bool show);

    // --- Binding and state.
    void OnPlayerJoined(net::NetworkObject* playerObject);
    void OnPlayerEnsembleChanged(PlayerEnsemble role, engine::GameObject* characterSet) override;
    void OnLifeStateChanged(PlayerLifeState state);
    void ResetForLobby();
    void SetPaintModeCameraActive(bool on);
    // What the binder does before binding a new object: no listener and no
    // movement handler left on the old one.
    void DropPlayerBinding();

    PlayerSpawner* LocalPlayerSpawner() const { return localPlayerSpawner.Get(); }
    CharacterMovementStateHandler* MovementStateHandler() const { return playerMovementStateHandler.Get(); }
    PosesHandler* BoundPosesHandler() const { return posesHandler.Get(); }
    bool IsInPaintMode() const { return isInPaintMode; }
    bool IsShootCooldownRunning() const { return shootCooldownRoutine.IsRunning(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ResolveReticle();
    void BindReticle();
    void BindMovementStateHandler(PlayerEnsemble role, engine::GameObject* characterSet);
    void ApplyMovementButtons(PlayerEnsemble role, CharacterMovementStateHandler::State state);
    void OnMovementStateChanged(CharacterMovementStateHandler::State state);
    void ApplyCurrentRole();
    void ClearRotateInput();
    void UpdatePaintModeControls();
    void SetInPaintMode(bool on);
    bool TryShowBodyToPaint();
    void ResetShootCooldown();
    void BindPosesHandler(PlayerSpawner& player);
    PosesHandler* PosesOrWarn(const char* what) const;
    engine::Coroutine ShootCooldown();

    engine::Ref<PlayerSpawner> localPlayerSpawner;
    engine::ListenerId lifeStateListener, ensembleListener, movementListener, roomFlowListener;
    engine::Ref<CharacterMovementStateHandler> playerMovementStateHandler;
    engine::Ref<PosesHandler> posesHandler;
    PlayerEnsemble playerMovementButtonsRole = PlayerEnsemble::Hider;
    bool isInPaintMode = false;
    engine::CoroutineHandle shootCooldownRoutine;
};

}  // namespace hs
