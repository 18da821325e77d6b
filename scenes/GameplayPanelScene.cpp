/*
 * Makes the canvas a player uses during a match and stores its groups in the fields of one
 * GameplayButtonsUI on the GameplayButtons group. That group has four children: the gameplay
 * controls, the paint tools, the pose panel and the settings panel. Each role gets the same four
 * movement groups from BuildSet; Build then adds the spectate button on the hider's side and the
 * shoot button on the hunter's.
 */
#include "scenes/GameplayPanelScene.h"

#include <string>

#include "frontend/SettingsPanel.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "player/GameplayButtonsUI.h"
#include "player/camera/CameraDragPanel.h"
#include "player/camera/PaintModeCameraDragPanel.h"
#include "scenes/PlayerTemplatePoses.h"
#include "scenes/PosePanelScene.h"
#include "scenes/SettingsPanelScene.h"
#include "scenes/UiGroup.h"

namespace hs {

namespace {

// One role's set: its movement groups and, for the hunter, the shoot button.
void BuildSet(engine::GameObject& set, const char* prefix, engine::Ref<engine::GameObject>& normal,
              engine::Ref<engine::GameObject>& attached, engine::Ref<engine::GameObject>& attachedUp,
              engine::Ref<engine::GameObject>& jump) {
    // The references are the panel's own fields, so each assignment fills the panel directly. The
    // prefix keeps the two roles' names apart: "Hider" gives HiderNormal, HiderAttached,
    // HiderAttachedUp and HiderJump.
    normal = UiGroup(set, std::string(prefix) + "Normal");
    attached = UiGroup(set, std::string(prefix) + "Attached", false);
    attachedUp = UiGroup(set, std::string(prefix) + "AttachedUp", false);
    jump = UiGroup(set, std::string(prefix) + "Jump");
}

}  // namespace

ui::Button* GameplayPanelScene::Build() {
    engine::GameObject* canvas = engine::World::Current().CreateGameObject("GameplayCanvas");
    canvas->AddComponent<ui::Canvas>();
    engine::GameObject* root = UiGroup(*canvas, "GameplayButtons");
    auto* panel = root->AddComponent<GameplayButtonsUI>();
    engine::GameObject* gameplay = UiGroup(*root, "GameplayUI");
    panel->gameplayUI = gameplay;
    UiGroup(*gameplay, "Reticle");
    panel->cameraDragPanel = UiGroup(*gameplay, "CameraDragPanel")->AddComponent<CameraDragPanel>();

    engine::GameObject* hider = UiGroup(*gameplay, "HiderButtons", false);
    panel->hiderButtonsParent = hider;
    BuildSet(*hider, "Hider", panel->hiderButtonsNormal, panel->hiderButtonsAttached, panel->hiderButtonsAttachedUp,
             panel->hiderButtonsJump);
    // BuildSet has to run first, since it fills hiderButtonsNormal. As a child of that group, the
    // button is hidden whenever the group is.
    auto* spectate = UiGroup(*panel->hiderButtonsNormal, SpectateButtonName)->AddComponent<ui::Button>();
    engine::GameObject* hunter = UiGroup(*gameplay, "HunterButtons", false);
    panel->hunterButtonsParent = hunter;
    BuildSet(*hunter, "Hunter", panel->hunterButtonsNormal, panel->hunterButtonsAttached,
             panel->hunterButtonsAttachedUp, panel->hunterButtonsJump);
    // The name comes from GameplayButtonsUI, so both sides share one spelling. The button hangs
    // from the hunter group and not from a movement group, so switching between those leaves it in
    // place.
    engine::GameObject* shoot = UiGroup(*hunter, GameplayButtonsUI::ShootButtonPath);
    shoot->AddComponent<ui::Button>();
    UiGroup(*shoot, "CooldownImage")->AddComponent<ui::Image>()->SetType(ui::Image::Type::Filled);

    // A sibling of the gameplay group, so the paint tools can be shown while the gameplay controls
    // are off.
    engine::GameObject* paint = UiGroup(*root, "PaintUI", false);
    panel->paintUI = paint;
    panel->paintModeCameraDragPanel =
        UiGroup(*paint, "PaintModeCameraDragPanel", false)->AddComponent<PaintModeCameraDragPanel>();
    panel->paintModeControlButtonOutline = UiGroup(*paint, "ControlOutline");
    panel->moveModeControlOutline = UiGroup(*paint, "MoveModeOutline", false);
    panel->zoomSlider = UiGroup(*paint, "ZoomSlider", false);
    panel->brushSlider = UiGroup(*paint, "BrushSlider");
    panel->EyeDropper = UiGroup(*paint, "EyeDropper");
    panel->ColorPicker = UiGroup(*paint, "ColorPicker");
    panel->ColorSlider = UiGroup(*paint, "ColorSlider");
    panel->poseButton = UiGroup(*paint, "PoseButton");
    panel->settingsButton = UiGroup(*paint, "SettingsButton");
    panel->poseUI = UiGroup(*root, "PoseUI", false);
    PosePanelScene::Build(*panel->poseUI, PlayerTemplatePoses::PoseCount);
    panel->settingsUi = UiGroup(*root, "SettingsUI", false);
    // The room's settings: its home button closes them.
    SettingsPanel* settings = SettingsPanelScene::Build(*panel->settingsUi, false);
    // The button holds a Ref and tests it, so a click after the panel is gone does nothing.
    engine::Ref<GameplayButtonsUI> self(panel);
    settings->home->onClick.AddPersistentListener([self] {
        if (self) self->TE_SettingsButton(false);
    });
    return spectate;
}

}  // namespace hs
