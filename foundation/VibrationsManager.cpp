/*
 * Gates haptic requests behind one on/off flag before passing them to the world's haptics service.
 * Starting an effect needs the flag; stopping one does not.
 */
#include "foundation/VibrationsManager.h"

#include "foundation/GameSettingsStore.h"
#include "platform/engine/World.h"

namespace hs {

void VibrationsManager::Awake() {
    if (!TryRegister()) return;
    isActive = GameSettingsStore::GetHapticsEnabled();
}

void VibrationsManager::Play(HapticPreset preset) {
    if (!isActive) return;
    int number = static_cast<int>(preset);
    // Presets are compared as numbers, so this filter holds only while Selection and HeavyImpact
    // bound the playable values in the enum.
    if (number < static_cast<int>(HapticPreset::Selection) || number > static_cast<int>(HapticPreset::HeavyImpact))
        return;
    mobile::Haptics::Of(world()).PlayPreset(preset, false);
}

void VibrationsManager::ContinuousHaptic(float intensity, float sharpness, float durationSeconds,
                                         HapticPreset fallback) {
    if (!isActive) return;
    mobile::Haptics::Of(world()).PlayContinuous(intensity, sharpness, durationSeconds, fallback);
}

void VibrationsManager::StopContinuousHaptic() { mobile::Haptics::Of(world()).StopContinuous(); }

}  // namespace hs
