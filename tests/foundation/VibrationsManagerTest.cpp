/*
 * Drives a VibrationsManager in a test world and compares what reaches the recording haptic
 * service, which is bound to that same world. The switch gates presets and new continuous haptics,
 * while a stop passes whatever its state. The switch starts from the stored settings and can be
 * changed afterwards on the manager.
 */
#include "foundation/VibrationsManager.h"

#include "foundation/GameSettingsStore.h"
#include "platform/mobile/HapticServiceHeadless.h"
#include "tests/foundation/FoundationTestWorld.h"

namespace hs::test {
namespace {

using Recorder = mobile::HapticServiceHeadless;

class VibrationsManagerTest : public FoundationTest {
protected:
    VibrationsManager* MakeManager() { return Make("Vibrations")->AddComponent<VibrationsManager>(); }
    Recorder& recorder = Recorder::Of(world);
};

TEST_F(VibrationsManagerTest, OnlySelectionToHeavyImpactPlayAndOnlyWhileOn) {
    VibrationsManager* manager = MakeManager();
    // The values -1 and 7 sit just outside the accepted range. Twelve go in and the seven from 0
    // to 6 come out, in the order played.
    for (int n : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12}) manager->Play(static_cast<HapticPreset>(n));
    std::vector<HapticPreset> expected;
    for (int n = 0; n <= 6; ++n) expected.push_back(static_cast<HapticPreset>(n));
    EXPECT_EQ(recorder.presetsPlayed(), expected);
    for (const auto& call : recorder.calls()) EXPECT_FALSE(call.vibrateFallback);

    // Without this the seven earlier calls would still be there and the empty check below would
    // fail.
    recorder.Clear();
    manager->SetActive(false);
    manager->Play(HapticPreset::Selection);
    EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(VibrationsManagerTest, AHapticBlockedByTheSwitchButStopAlwaysGoesThrough) {
    VibrationsManager* manager = MakeManager();
    manager->ContinuousHaptic(0.15f, 0.25f, 30, HapticPreset::None);
    EXPECT_TRUE(recorder.isContinuousPlaying());
    manager->isActive = false;  // as the settings panel does
    EXPECT_TRUE(recorder.isContinuousPlaying());  // switching off does not stop it
    manager->ContinuousHaptic(1, 1, 5, HapticPreset::Failure);
    // The one call is the start made while on; the second request left no record.
    ASSERT_EQ(recorder.calls().size(), 1u);
    manager->StopContinuousHaptic();
    EXPECT_FALSE(recorder.isContinuousPlaying());
    EXPECT_EQ(recorder.calls().back().kind, Recorder::CallKind::Stop);
}

TEST_F(VibrationsManagerTest, TheSwitchIsReadFromTheSettingsAtCreation) {
    // Must come before MakeManager, because the manager takes its switch from the store when it is
    // created.
    GameSettingsStore::SetHapticsEnabled(false);
    VibrationsManager* manager = MakeManager();
    EXPECT_FALSE(manager->IsActive());
    manager->Play(HapticPreset::Success);
    EXPECT_TRUE(recorder.calls().empty());
}

}  // namespace
}  // namespace hs::test
