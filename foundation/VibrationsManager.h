#pragma once

#include "foundation/Singleton.h"
#include "platform/mobile/HapticService.h"

namespace hs {

using HapticPreset = mobile::HapticPreset;

// Haptic feedback through the device's haptics service, obeying the
// player's haptics switch (read from the settings when created).
class VibrationsManager : public SingletonPersistent<VibrationsManager> {
public:
    // The settings panel writes it directly when the player flips haptics.
    bool isActive = true;

    // Only Selection to HeavyImpact play, and only while on; no plain
    // vibration on devices without haptics.
    void Play(HapticPreset preset);
    void ContinuousHaptic(float intensity, float sharpness, float durationSeconds, HapticPreset fallback);
    // Whatever the switch: turning haptics off does not stop one by itself.
    void StopContinuousHaptic();

    bool IsActive() const { return isActive; }
    void SetActive(bool on) { isActive = on; }

protected:
    void Awake() override;
};

}  // namespace hs
