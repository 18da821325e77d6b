#pragma once

#include <string>
#include <vector>

#include "foundation/GameSettingsStore.h"
#include "frontend/SettingToggle.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"

namespace hs {

// The panel that changes the player's four settings, in the main menu and in
// the room. The settings themselves live in the settings store, so audio,
// haptics and the camera read them whether or not a panel exists; each panel
// shows them as they were when it was made and changes them itself.
class SettingsPanel : public engine::Behaviour {
public:
    static constexpr const char* LOOK_SENSITIVITY_KEY = GameSettingsStore::LOOK_SENSITIVITY_KEY;
    static constexpr const char* SOUNDS_KEY = GameSettingsStore::SOUNDS_KEY;
    static constexpr const char* MUSIC_KEY = GameSettingsStore::MUSIC_KEY;
    static constexpr const char* HAPTICS_KEY = GameSettingsStore::HAPTICS_KEY;

    engine::Ref<ui::Slider> lookSensitivitySlider;
    engine::Ref<ui::Label> lookSensitivityText;
    engine::Ref<SettingToggle> soundsButton;
    engine::Ref<SettingToggle> musicButton;
    engine::Ref<SettingToggle> hapticsButton;
    engine::Ref<ui::Button> home;
    std::vector<engine::Ref<engine::GameObject>> disableButtons;
    bool isMainMenuPanel = false;

    static float GetLookSensitivity() { return GameSettingsStore::GetLookSensitivity(); }
    static bool GetSoundsEnabled() { return GameSettingsStore::GetSoundsEnabled(); }
    static bool GetMusicEnabled() { return GameSettingsStore::GetMusicEnabled(); }
    static bool GetHapticsEnabled() { return GameSettingsStore::GetHapticsEnabled(); }

    // The sensitivity as the panel writes it: a whole percentage, halves to
    // the even neighbour.
    static std::string PercentageText(float sensitivity);

    void Init();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnLookSensitivityChanged(float value);
    void OnSoundsClicked();
    void OnMusicClicked();
    void OnHapticsClicked();
    // Flips a switch: stored and saved, logged, shown, then applied.
    void FlipSwitch(const char* name, const engine::Ref<SettingToggle>& toggle, bool (*get)(), void (*store)(bool),
                    void (*apply)(bool));
    void ShowSensitivity(float value);

    engine::Ref<ui::Slider> slider_;  // the one connected
    engine::ListenerId sliderListener_;
    bool connected_ = false;
};

}  // namespace hs
