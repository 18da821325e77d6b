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

namespace hs {

namespace {

engine::GameObject* Group(engine::GameObject& parent, const std::string& name, bool active = true) {
    engine::GameObject* go = engine::World::Current().CreateGameObject(name, parent.transform());
    go->AddComponent<ui::RectTransform>();
    go->SetActive(active);
    return go;
}

// One role's set: its movement groups and, for the hunter, the shoot button.
void BuildSet(engine::GameObject& set, const char* prefix, engine::Ref<engine::GameObject>& normal,
              engine::Ref<engine::GameObject>& attached, engine::Ref<engine::GameObject>& attachedUp,
              engine::Ref<engine::GameObject>& jump) {
    normal = Group(set, std::string(prefix) + "Normal");
    attached = Group(set, std::string(prefix) + "Attached", false);
    attachedUp = Group(set, std::string(prefix) + "AttachedUp", false);
    jump = Group(set, std::string(prefix) + "Jump");
}

}  // namespace

ui::Button* GameplayPanelScene::Build() {
    engine::GameObject* canvas = engine::World::Current().CreateGameObject("GameplayCanvas");
    canvas->AddComponent<ui::Canvas>();
    engine::GameObject* root = Group(*canvas, "GameplayButtons");
    auto* panel = root->AddComponent<GameplayButtonsUI>();
    engine::GameObject* gameplay = Group(*root, "GameplayUI");
    panel->gameplayUI = gameplay;
    Group(*gameplay, "Reticle");
    panel->cameraDragPanel = Group(*gameplay, "CameraDragPanel")->AddComponent<CameraDragPanel>();

    engine::GameObject* hider = Group(*gameplay, "HiderButtons", false);
    panel->hiderButtonsParent = hider;
    BuildSet(*hider, "Hider", panel->hiderButtonsNormal, panel->hiderButtonsAttached, panel->hiderButtonsAttachedUp,
             panel->hiderButtonsJump);
    auto* spectate = Group(*panel->hiderButtonsNormal, SpectateButtonName)->AddComponent<ui::Button>();
    engine::GameObject* hunter = Group(*gameplay, "HunterButtons", false);
    panel->hunterButtonsParent = hunter;
    BuildSet(*hunter, "Hunter", panel->hunterButtonsNormal, panel->hunterButtonsAttached,
             panel->hunterButtonsAttachedUp, panel->hunterButtonsJump);
    engine::GameObject* shoot = Group(*hunter, GameplayButtonsUI::ShootButtonPath);
    shoot->AddComponent<ui::Button>();
    Group(*shoot, "CooldownImage")->AddComponent<ui::Image>()->SetType(ui::Image::Type::Filled);

    engine::GameObject* paint = Group(*root, "PaintUI", false);
    panel->paintUI = paint;
    panel->paintModeCameraDragPanel =
        Group(*paint, "PaintModeCameraDragPanel", false)->AddComponent<PaintModeCameraDragPanel>();
    panel->paintModeControlButtonOutline = Group(*paint, "ControlOutline");
    panel->moveModeControlOutline = Group(*paint, "MoveModeOutline", false);
    panel->zoomSlider = Group(*paint, "ZoomSlider", false);
    panel->brushSlider = Group(*paint, "BrushSlider");
    panel->EyeDropper = Group(*paint, "EyeDropper");
    panel->ColorPicker = Group(*paint, "ColorPicker");
    panel->ColorSlider = Group(*paint, "ColorSlider");
    panel->poseButton = Group(*paint, "PoseButton");
    panel->settingsButton = Group(*paint, "SettingsButton");
    panel->poseUI = Group(*root, "PoseUI", false);
    PosePanelScene::Build(*panel->poseUI, PlayerTemplatePoses::PoseCount);
    panel->settingsUi = Group(*root, "SettingsUI", false);
    // The room's settings: its home button closes them.
    SettingsPanel* settings = SettingsPanelScene::Build(*panel->settingsUi, false);
    engine::Ref<GameplayButtonsUI> self(panel);
    settings->home->onClick.AddPersistentListener([self] {
        if (self) self->TE_SettingsButton(false);
    });
    return spectate;
}

}  // namespace hs
