/*
 * Checks the panel of on-screen buttons: which groups it shows for a role, movement state, life
 * state and paint mode, and what its buttons pass on to the input manager. The fixture builds the
 * panel under an inactive root and activates it when complete, next to an input manager, a local
 * camera rig and one character set for each role. Tests call the panel's TE_ methods as presses,
 * then read which objects are active or what the input manager holds. Shots are limited by a
 * cooldown component, if the World has one.
 */
#include <string>

#include "platform/core/Log.h"
#include "platform/ui/FindChild.h"
#include "player/GameplayButtonsUI.h"
#include "player/IHunterShotCooldown.h"
#include "player/InputManager.h"
#include "player/camera/CameraDragPanel.h"
#include "player/camera/PaintModeCameraDragPanel.h"
#include "tests/player/camera/RigFixture.h"

namespace hs::camera_test {
namespace {

// A cooldown whose length the test chooses. It is placed on an object of its own and not handed to
// the panel, which has to find it through the interface.
class FixedShotCooldown final : public engine::Behaviour, public IHunterShotCooldown {
public:
    float seconds = 1;
    float HunterShotCooldownSeconds() const override { return seconds; }
};

// A panel built as the room scene builds one, an input manager and a rig.
class ButtonsTest : public RigTest {
protected:
    ButtonsTest() {
        input = engine::GameObject::Create("InputManager")->AddComponent<InputManager>();
        rig = MakeRig("Local");
        // The panel is given no reference to this rig, yet paint mode is expected to switch the
        // rig's cameras.
        rig.manager->SetAsLocal();
        engine::GameObject* root = engine::GameObject::Create("GameplayButtons");
        // Inactive until all groups exist and the fields are set, because the panel looks up some
        // of its children by name and they must be there by then.
        root->SetActive(false);
        panel = root->AddComponent<GameplayButtonsUI>();
        // A null parent stands for root, which makes the group a direct child of the panel's
        // object.
        auto group = [&](const std::string& name, engine::GameObject* parent) {
            engine::GameObject* go = engine::GameObject::Create(name);
            go->transform()->SetParent((parent ? parent : root)->transform(), false);
            return go;
        };
        panel->gameplayUI = group("GameplayUI", nullptr);
        // The reticle is kept by the test but not assigned to the panel, and the same goes for
        // Btn_Shoot and its CooldownImage below: the panel must find all three itself.
        reticle = group("reticle", panel->gameplayUI.Get())->AddComponent<ui::RectTransform>();
        panel->paintUI = group("PaintUI", nullptr);
        panel->poseUI = group("PoseUI", nullptr);
        panel->settingsUi = group("SettingsUI", nullptr);
        for (const char* name : {"Outline", "MoveOutline", "Zoom", "Brush", "EyeDropper", "Picker", "ColorSlider",
                                 "PoseButton", "SettingsButton"})
            group(name, panel->paintUI.Get());
        // The name must be in the list above: FindChildByName returns null for an unknown one, and
        // the result is used without a check.
        auto child = [&](const char* name) { return ui::FindChildByName(*panel->paintUI->transform(), name)->gameObject(); };
        panel->paintModeControlButtonOutline = child("Outline");
        panel->moveModeControlOutline = child("MoveOutline");
        panel->zoomSlider = child("Zoom");
        panel->brushSlider = child("Brush");
        panel->EyeDropper = child("EyeDropper");
        panel->ColorPicker = child("Picker");
        panel->ColorSlider = child("ColorSlider");
        panel->poseButton = child("PoseButton");
        panel->settingsButton = child("SettingsButton");
        panel->cameraDragPanel = group("Drag", nullptr)->AddComponent<CameraDragPanel>();
        panel->paintModeCameraDragPanel = group("PaintDrag", nullptr)->AddComponent<PaintModeCameraDragPanel>();
        panel->hiderButtonsParent = group("Hider", nullptr);
        panel->hiderButtonsNormal = group("HNormal", panel->hiderButtonsParent.Get());
        panel->hiderButtonsAttached = group("HAttached", panel->hiderButtonsParent.Get());
        panel->hiderButtonsAttachedUp = group("HAttachedUp", panel->hiderButtonsParent.Get());
        panel->hiderButtonsJump = group("HJump", panel->hiderButtonsParent.Get());
        panel->hunterButtonsParent = group("Hunter", nullptr);
        panel->hunterButtonsNormal = group("UNormal", panel->hunterButtonsParent.Get());
        panel->hunterButtonsAttached = group("UAttached", panel->hunterButtonsParent.Get());
        panel->hunterButtonsAttachedUp = group("UAttachedUp", panel->hunterButtonsParent.Get());
        panel->hunterButtonsJump = group("UJump", panel->hunterButtonsParent.Get());
        engine::GameObject* shoot = group("Btn_Shoot", panel->hunterButtonsParent.Get());
        shoot->AddComponent<ui::Button>();
        group("CooldownImage", shoot)->AddComponent<ui::Image>();
        root->SetActive(true);

        // Each role's set has a movement handler of its own, so a test can change the state of one
        // and see whether the panel still listens to it.
        hiderSet = engine::GameObject::Create("HiderEnsemble");
        hiderHandler = hiderSet->AddComponent<CharacterMovementStateHandler>();
        hunterSet = engine::GameObject::Create("HunterEnsemble");
        hunterSet->AddComponent<CharacterMovementStateHandler>();
        Frame();  // the handlers start in Normal
    }

    // Reads the object's own flag and ignores its parents, so a button in a hidden group can still
    // count as shown. The role test relies on this when it asks about the hider's jump button
    // after the hider group is hidden.
    static bool Shown(const engine::Ref<engine::GameObject>& go) { return go->activeSelf(); }

    InputManager* input = nullptr;
    Rig rig;
    GameplayButtonsUI* panel = nullptr;
    ui::RectTransform* reticle = nullptr;
    engine::GameObject* hiderSet = nullptr;
    engine::GameObject* hunterSet = nullptr;
    CharacterMovementStateHandler* hiderHandler = nullptr;
};

TEST_F(ButtonsTest, ThePanelFindsItsReticleAndShootButtonByName) {
    EXPECT_EQ(panel->aimReticle.Get(), reticle);
    ASSERT_TRUE(panel->shootButton);
    ASSERT_TRUE(panel->shootCooldownImage);
    EXPECT_FLOAT_EQ(panel->shootCooldownImage->fillAmount(), 0);
}

TEST_F(ButtonsTest, EachRoleSeesItsOwnSetAndTheButtonsOfItsMovementState) {
    using State = CharacterMovementStateHandler::State;
    // Names the role and hands over the set whose movement handler drives the buttons from now on.
    panel->OnPlayerEnsembleChanged(PlayerEnsemble::Hider, hiderSet);
    EXPECT_TRUE(Shown(panel->hiderButtonsParent));
    EXPECT_FALSE(Shown(panel->hunterButtonsParent));
    EXPECT_TRUE(Shown(panel->hiderButtonsNormal));
    EXPECT_TRUE(Shown(panel->hiderButtonsJump));
    EXPECT_FALSE(Shown(panel->hiderButtonsAttached));

    // Held before the character attaches, to show that entering Attached keeps the button held
    // while going back to Normal releases it.
    input->SetRotateLeftHeld(true);
    hiderHandler->SetState(State::Attached);
    EXPECT_FALSE(Shown(panel->hiderButtonsNormal));
    EXPECT_TRUE(Shown(panel->hiderButtonsAttached));
    EXPECT_TRUE(Shown(panel->hiderButtonsAttachedUp));
    EXPECT_FALSE(Shown(panel->hiderButtonsJump));
    EXPECT_TRUE(input->IsRotateLeftHeld());
    hiderHandler->SetState(State::Normal);  // letting go clears the rotate buttons
    EXPECT_FALSE(input->IsRotateLeftHeld());
    EXPECT_TRUE(Shown(panel->hiderButtonsJump));

    input->SetRotateRightHeld(true);
    // A change of role releases held rotate buttons as well, here while the movement state stays
    // Normal.
    panel->OnPlayerEnsembleChanged(PlayerEnsemble::Hunter, hunterSet);
    EXPECT_FALSE(input->IsRotateRightHeld());
    EXPECT_FALSE(Shown(panel->hiderButtonsParent));
    EXPECT_TRUE(Shown(panel->hunterButtonsParent));
    EXPECT_TRUE(Shown(panel->hunterButtonsNormal));
    // Attached hid the hider's jump button earlier on; that it stays shown now proves the old
    // handler is no longer heard.
    hiderHandler->SetState(State::Attached);  // the old set no longer drives the buttons
    EXPECT_TRUE(Shown(panel->hiderButtonsJump));

    panel->OnLifeStateChanged(PlayerLifeState::Spectator);
    EXPECT_FALSE(Shown(panel->hiderButtonsParent));
    EXPECT_FALSE(Shown(panel->hunterButtonsParent));
    EXPECT_FALSE(Shown(panel->poseUI));
    EXPECT_FALSE(Shown(panel->paintUI));
}

TEST_F(ButtonsTest, ASecondShotDuringTheCooldownIsIgnored) {
    int shots = 0;
    input->onShootPressed.AddListener([&] { ++shots; });
    // Set before the first press, so that the shot finds a cooldown of 0.5 s, which is 30 frames.
    engine::GameObject::Create("Match")->AddComponent<FixedShotCooldown>()->seconds = 0.5f;
    panel->TE_ShootButtonClicked();
    EXPECT_EQ(shots, 1);
    EXPECT_FALSE(panel->shootButton->interactable());
    EXPECT_FLOAT_EQ(panel->shootCooldownImage->fillAmount(), 1);
    // This calls the panel directly and not through the button, so the panel itself must refuse
    // the shot; the disabled button alone would not stop it.
    panel->TE_ShootButtonClicked();
    EXPECT_EQ(shots, 1);
    // 15 of the 30 frames leave the image half full. One frame is worth 1 / 30, about 0.033, so
    // the tolerance of 0.04 allows for one either way. The next 20 frames make 35 and pass the
    // end.
    for (int i = 0; i < 15; ++i) Frame();
    EXPECT_NEAR(panel->shootCooldownImage->fillAmount(), 0.5f, 0.04f);  // it drains with time
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_FALSE(panel->IsShootCooldownRunning());
    EXPECT_TRUE(panel->shootButton->interactable());
    EXPECT_FLOAT_EQ(panel->shootCooldownImage->fillAmount(), 0);
    panel->TE_ShootButtonClicked();
    EXPECT_EQ(shots, 2);
    // The shot just fired has started a new cooldown, so the reset has something to stop.
    panel->ResetForLobby();  // the lobby stops a running cooldown
    EXPECT_FALSE(panel->IsShootCooldownRunning());
    EXPECT_TRUE(panel->shootButton->interactable());
}

TEST_F(ButtonsTest, WithoutACooldownTheShotGoesAndTheButtonStaysUsable) {
    int shots = 0;
    input->onShootPressed.AddListener([&] { ++shots; });
    // This World holds no cooldown component, so two presses with no frame between them both count
    // as shots.
    panel->TE_ShootButtonClicked();
    panel->TE_ShootButtonClicked();
    EXPECT_EQ(shots, 2);
    EXPECT_TRUE(panel->shootButton->interactable());
}

TEST_F(ButtonsTest, PaintModeSwapsTheCamerasAndItsControlsFollowTheCameraControlToggle) {
    // No frame runs before the checks, so the panels and cameras must have changed by the time the
    // call returns.
    panel->TE_PaintButtonClicked();
    EXPECT_TRUE(panel->IsInPaintMode());
    EXPECT_FALSE(Shown(panel->gameplayUI));
    EXPECT_TRUE(Shown(panel->paintUI));
    EXPECT_TRUE(rig.manager->paintModeVCamera->gameObject()->activeSelf());
    EXPECT_FALSE(panel->cameraDragPanel->gameObject()->activeSelf());
    struct Case {
        bool control;
    } cases[] = {{true}, {false}};
    // Camera control and the painting tools exclude each other. With true, the drag panel, its
    // outline and the zoom slider show; with false, the seven objects in the inner list do.
    // Starting with true proves that false brings the tools back and does not merely leave them
    // alone.
    for (const Case& c : cases) {
        panel->TE_TogglePaintModeCameraControlActive(c.control);
        EXPECT_EQ(panel->paintModeCameraDragPanel->gameObject()->activeSelf(), c.control);
        EXPECT_EQ(Shown(panel->moveModeControlOutline), c.control);
        EXPECT_EQ(Shown(panel->zoomSlider), c.control);
        for (const auto* hidden : {&panel->paintModeControlButtonOutline, &panel->brushSlider, &panel->ColorPicker,
                                   &panel->EyeDropper, &panel->ColorSlider, &panel->poseButton, &panel->settingsButton})
            EXPECT_EQ(Shown(*hidden), !c.control);
    }
    // The pose panel and the settings hide the paint panel while open.
    panel->TE_PoseButtonClicked();
    EXPECT_FALSE(Shown(panel->paintUI));
    EXPECT_TRUE(Shown(panel->poseUI));
    // Paint mode is still on beneath the pose panel and the settings, so closing either one
    // returns to the paint panel.
    panel->TE_HidePoseButtonClicked();
    EXPECT_TRUE(Shown(panel->paintUI));
    panel->TE_SettingsButton(true);
    EXPECT_FALSE(Shown(panel->paintUI));
    panel->TE_SettingsButton(false);
    EXPECT_TRUE(Shown(panel->paintUI));

    // Leaving undoes what entering did: the gameplay panel and its drag panel return, and
    // tpsVCamera takes over from the paint camera.
    panel->TE_PaintUIClosed();
    EXPECT_FALSE(panel->IsInPaintMode());
    EXPECT_TRUE(Shown(panel->gameplayUI));
    EXPECT_FALSE(rig.manager->paintModeVCamera->gameObject()->activeSelf());
    EXPECT_TRUE(rig.manager->tpsVCamera->gameObject()->activeSelf());
    EXPECT_TRUE(panel->cameraDragPanel->gameObject()->activeSelf());
}

TEST_F(ButtonsTest, PressesWithoutAnInputManagerAreLoggedAndDropped) {
    // Destroyed at once and not at the end of a frame, so the presses that follow already find no
    // manager.
    world.DestroyImmediate(input->gameObject());
    LogCapture log;
    panel->TE_JumpButtonClicked();
    panel->TE_SprintButtonHeld(true);
    panel->TE_ShootButtonClicked();
    panel->TE_RotateLeftButtonHeld(true);  // quietly nothing
    // Jump, sprint and shoot log one warning each, which makes three; the rotate button adds none.
    EXPECT_EQ(log.Count(LogLevel::Warning, "the input manager is missing"), 3);
    EXPECT_FALSE(panel->IsShootCooldownRunning());
}

TEST_F(ButtonsTest, ButtonsReachTheInputManager) {
    panel->TE_SprintButtonHeld(true);
    EXPECT_TRUE(input->IsSprinting());
    // One press has two effects: it sets the sprint flag and also registers as a stand-up press.
    EXPECT_TRUE(input->StandUpButtonPressed());
    panel->TE_SprintButtonHeld(false);
    EXPECT_FALSE(input->IsSprinting());
    panel->TE_CrouchButtonClicked();
    EXPECT_TRUE(input->IsCrouching());
    panel->TE_DownButtonHeld(true);
    EXPECT_TRUE(input->IsHoldingDown());
    // The jump button, when held, is read back as holding up, the counterpart of the down button
    // above.
    panel->TE_JumpButtonHeld(true);
    EXPECT_TRUE(input->IsHoldingUp());
    panel->TE_RotateRightButtonHeld(true);
    EXPECT_TRUE(input->IsRotateRightHeld());
}

}  // namespace
}  // namespace hs::camera_test
