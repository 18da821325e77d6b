/*
 * Keeps the settings in a slot of the current World, filled from its preferences when a getter or
 * setter first runs. Getters answer from that copy; setters update it, then write the preference
 * and save. A preference changed elsewhere after the load is therefore not noticed.
 */
#include "foundation/GameSettingsStore.h"

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/World.h"

namespace hs {

namespace {

struct Settings {
    bool isLoaded = false;
    float lookSensitivity = GameSettingsStore::DefaultLookSensitivity;
    bool sounds = true;
    bool music = true;
    bool haptics = true;
};

// A switch is on only when stored as exactly 1.
bool ReadSwitch(engine::PlayerPrefs& prefs, const char* key) { return prefs.GetInt(key, 1) == 1; }

Settings& Loaded() {
    engine::World& world = engine::World::Current();
    // Held and returned by reference, so setters change the shared copy itself.
    Settings& s = world.Slot<Settings>();
    if (s.isLoaded) return s;
    engine::PlayerPrefs& prefs = world.playerPrefs();
    s.lookSensitivity = prefs.GetFloat(GameSettingsStore::LOOK_SENSITIVITY_KEY, GameSettingsStore::DefaultLookSensitivity);
    // A switch that was never stored reads as on, since ReadSwitch asks with a default of 1.
    s.sounds = ReadSwitch(prefs, GameSettingsStore::SOUNDS_KEY);
    s.music = ReadSwitch(prefs, GameSettingsStore::MUSIC_KEY);
    s.haptics = ReadSwitch(prefs, GameSettingsStore::HAPTICS_KEY);
    s.isLoaded = true;
    Log::Info(Format("Loaded Settings! Look: {0}, Sounds: {1}, Music: {2}, Haptics: {3}", s.lookSensitivity, s.sounds,
                     s.music, s.haptics));
    return s;
}

// The field comes from Loaded(), so the preferences have been read before the new value is set and
// a later first load cannot overwrite it.
void StoreSwitch(bool& field, const char* key, bool on) {
    field = on;
    engine::PlayerPrefs& prefs = engine::World::Current().playerPrefs();
    prefs.SetInt(key, on ? 1 : 0);
    prefs.Save();
}

}  // namespace

float GameSettingsStore::GetLookSensitivity() { return Loaded().lookSensitivity; }
bool GameSettingsStore::GetSoundsEnabled() { return Loaded().sounds; }
bool GameSettingsStore::GetMusicEnabled() { return Loaded().music; }
bool GameSettingsStore::GetHapticsEnabled() { return Loaded().haptics; }

// The value is kept and stored as given, so holding it to a range is up to the caller.
void GameSettingsStore::SetLookSensitivity(float value) {
    Loaded().lookSensitivity = value;
    engine::PlayerPrefs& prefs = engine::World::Current().playerPrefs();
    prefs.SetFloat(LOOK_SENSITIVITY_KEY, value);
    prefs.Save();
}

void GameSettingsStore::SetSoundsEnabled(bool on) { StoreSwitch(Loaded().sounds, SOUNDS_KEY, on); }
void GameSettingsStore::SetMusicEnabled(bool on) { StoreSwitch(Loaded().music, MUSIC_KEY, on); }
void GameSettingsStore::SetHapticsEnabled(bool on) { StoreSwitch(Loaded().haptics, HAPTICS_KEY, on); }

// Asks through the Try forms and not Loaded(), so the question does not itself cause a load.
// Without a World the answer is false.
bool GameSettingsStore::IsLoaded() {
    engine::World* world = engine::World::TryCurrent();
    auto* s = world ? world->TryGetSlot<Settings>() : nullptr;
    return s && s->isLoaded;
}

}  // namespace hs
