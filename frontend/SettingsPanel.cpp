/*
 * Shows the stored look sensitivity and the sounds, music and haptics switches, and writes the
 * player's changes back. Init fills the controls from the stored values and then connects their
 * listeners. A change is stored first and then passed to the live manager, if there is one, so the
 * stored value is what counts, not what a control shows.
 */
#include "frontend/SettingsPanel.h"

#include <cmath>

#include "foundation/AudioManager.h"
#include "foundation/VibrationsManager.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "player/camera/CameraManager.h"

namespace hs {

namespace {

void SetToggle(const engine::Ref<SettingToggle>& toggle, bool on, bool animate) {
    if (SettingToggle* t = toggle.Get()) t->Set(on, animate);
}

}  // namespace

// For example, 0.125 gives 12.5 and shows as "12%", while 0.375 gives 37.5 and shows as "38%".
std::string SettingsPanel::PercentageText(float sensitivity) {
    // nearbyint follows the default rounding mode: halves to even.
    return Format("{0}%", static_cast<int>(std::nearbyint(sensitivity * 100.0f)));
}

void SettingsPanel::Awake() { Init(); }

void SettingsPanel::Init() {
    const float sensitivity = GetLookSensitivity();
    // Set without notifying, so that showing the stored value does not come back through
    // OnLookSensitivityChanged and store it again.
    if (ui::Slider* slider = lookSensitivitySlider.Get()) slider->SetValueWithoutNotify(sensitivity);
    ShowSensitivity(sensitivity);
    SetToggle(hapticsButton, GetHapticsEnabled(), false);
    SetToggle(soundsButton, GetSoundsEnabled(), false);
    SetToggle(musicButton, GetMusicEnabled(), false);
    Log::Info("Settings Panel Initialized");

    if (ui::Button* button = home.Get()) button->gameObject()->SetActive(!isMainMenuPanel);
    for (const auto& object : disableButtons)
        if (object) object->SetActive(isMainMenuPanel);

    // A second Init refreshes what is shown and connects nothing twice.
    if (connected_) return;
    connected_ = true;
    if (ui::Slider* slider = lookSensitivitySlider.Get()) {
        // Removed on destroy, so the listener never outlives the panel.
        sliderListener_ = slider->onValueChanged.AddListener([this](float value) { OnLookSensitivityChanged(value); });
        // Kept beside the listener id, so OnDestroy removes the listener from the slider it was
        // added to even if the public field has changed since.
        slider_ = slider;
    }
    // The toggles' listeners are not removed by this panel, so they hold a reference that tests
    // false once the panel is destroyed, and a later click does nothing.
    engine::Ref<SettingsPanel> self(this);
    auto connect = [&self](const engine::Ref<SettingToggle>& toggle, void (SettingsPanel::*handler)()) {
        if (SettingToggle* t = toggle.Get())
            t->AddListener([self, handler] {
                if (self) (self.Get()->*handler)();
            });
    };
    connect(soundsButton, &SettingsPanel::OnSoundsClicked);
    connect(musicButton, &SettingsPanel::OnMusicClicked);
    connect(hapticsButton, &SettingsPanel::OnHapticsClicked);
}

void SettingsPanel::OnDestroy() {
    if (ui::Slider* slider = slider_.Get()) slider->onValueChanged.RemoveListener(sliderListener_);
    slider_ = {};
}

void SettingsPanel::ShowSensitivity(float value) {
    if (ui::Label* label = lookSensitivityText.Get()) label->SetText(PercentageText(value));
}

void SettingsPanel::OnLookSensitivityChanged(float value) {
    GameSettingsStore::SetLookSensitivity(value);
    // Called after the value is stored, so a camera that reads the setting again gets the new one.
    if (CameraManager* camera = CameraManager::Instance()) camera->OnSettingsSensitivityChanged();
    ShowSensitivity(value);
}

void SettingsPanel::OnSoundsClicked() {
    FlipSwitch("Sounds", soundsButton, &GetSoundsEnabled, &GameSettingsStore::SetSoundsEnabled, [](bool on) {
        if (AudioManager* audio = AudioManager::Instance()) audio->SetActive(on);
    });
}

void SettingsPanel::OnMusicClicked() {
    FlipSwitch("Music", musicButton, &GetMusicEnabled, &GameSettingsStore::SetMusicEnabled, [](bool on) {
        if (AudioManager* audio = AudioManager::Instance()) audio->SetMusicActive(on);
    });
}

void SettingsPanel::OnHapticsClicked() {
    FlipSwitch("Haptics", hapticsButton, &GetHapticsEnabled, &GameSettingsStore::SetHapticsEnabled, [](bool on) {
        if (VibrationsManager* haptics = VibrationsManager::Instance()) haptics->SetActive(on);
    });
}

// Derives the new state from the stored setting and not from the toggle's isOn: if sounds are
// stored as on, a click stores false, slides the knob to off and calls apply with false. The
// function pointers let the three switches share these steps, so the lambdas passed as apply
// cannot capture anything.
void SettingsPanel::FlipSwitch(const char* name, const engine::Ref<SettingToggle>& toggle, bool (*get)(),
                               void (*store)(bool), void (*apply)(bool)) {
    const bool on = !get();
    store(on);
    Log::Info(Format("{0} Changed: {1}", name, on));
    SetToggle(toggle, on, true);
    apply(on);
}

}  // namespace hs
