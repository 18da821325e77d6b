#pragma once

namespace hs {

// The player's four settings, read from the preferences once per run of the
// app (on first use) and shared by every part that needs them: audio,
// haptics and the camera read them when they are created, and the settings
// panel shows and changes them. Each change is stored and saved at once.
class GameSettingsStore {
public:
    static constexpr const char* LOOK_SENSITIVITY_KEY = "LookSensitivity";
    static constexpr const char* SOUNDS_KEY = "Sounds";
    static constexpr const char* MUSIC_KEY = "Music";
    static constexpr const char* HAPTICS_KEY = "Vibrations";
    static constexpr float DefaultLookSensitivity = 0.32f;

    static float GetLookSensitivity();
    static bool GetSoundsEnabled();
    static bool GetMusicEnabled();
    static bool GetHapticsEnabled();

    static void SetLookSensitivity(float value);
    static void SetSoundsEnabled(bool on);
    static void SetMusicEnabled(bool on);
    static void SetHapticsEnabled(bool on);

    // Whether this run has read the preferences yet.
    static bool IsLoaded();
};

}  // namespace hs
