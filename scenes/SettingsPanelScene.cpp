/*
 * Builds the settings panel's objects under a given parent and hands their components to a
 * SettingsPanel. Child creates a named object in the current World, Switch assembles a toggle out
 * of several of them, and Build puts the panel component on the parent itself before filling in
 * its fields.
 */
#include "scenes/SettingsPanelScene.h"

#include <string>
#include <string_view>

#include "frontend/SettingToggle.h"
#include "frontend/SettingsPanel.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

namespace hs {

namespace {

// Where a switch's knob rests when on and when off.
constexpr float kKnobOnX = 24;
// Mirrors the on position, so a full flip moves the knob 48 units.
constexpr float kKnobOffX = -24;

engine::GameObject* Child(std::string_view name, engine::GameObject& parent) {
    return engine::World::Current().CreateGameObject(std::string(name), parent.transform());
}

// The button sits on the switch's own object, with the backgrounds and knob as its children.
// Whether the switch starts on or off is not decided here.
SettingToggle* Switch(std::string_view name, engine::GameObject& parent) {
    engine::GameObject* object = Child(name, parent);
    auto* toggle = object->AddComponent<SettingToggle>();
    toggle->button = object->AddComponent<ui::Button>();
    toggle->onBG = Child("On", *object);
    toggle->offBG = Child("Off", *object);
    toggle->handle = Child("Knob", *object)->AddComponent<ui::RectTransform>();
    toggle->onPos = kKnobOnX;
    toggle->offPos = kKnobOffX;
    return toggle;
}

}  // namespace

SettingsPanel* SettingsPanelScene::Build(engine::GameObject& parent, bool isMainMenuPanel) {
    auto* panel = parent.AddComponent<SettingsPanel>();
    panel->isMainMenuPanel = isMainMenuPanel;
    auto* slider = Child("LookSensitivitySlider", parent)->AddComponent<ui::Slider>();
    // Values are fractions: the middle of the slider is 0.5.
    slider->SetRange(0, 1);
    panel->lookSensitivitySlider = slider;
    panel->lookSensitivityText = Child("LookSensitivityText", parent)->AddComponent<ui::Label>();
    panel->soundsButton = Switch("Sounds", parent);
    panel->musicButton = Switch("Music", parent);
    panel->hapticsButton = Switch("Haptics", parent);
    panel->home = Child("Btn_Home", parent)->AddComponent<ui::Button>();
    return panel;
}

}  // namespace hs
