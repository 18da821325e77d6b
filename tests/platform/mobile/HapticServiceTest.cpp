/*
 * Plays haptics through the service interface and reads them back from the headless recorder
 * behind it. Each world has its own recorder unless one is installed, and a continuous haptic ends
 * by itself as simulated time passes.
 */
#include "platform/mobile/HapticServiceHeadless.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Sim.h"
#include "platform/engine/World.h"

namespace hs::mobile {
namespace {

TEST(HapticServiceTest, EachWorldHasItsOwnRecorderAndAContinuousHapticEndsOnTime) {
    engine::testing::Sim sim;
    engine::World& phone = sim.AddWorld("phone");
    engine::World& other = sim.AddWorld("other");
    HapticService& service = Haptics::Of(phone);
    auto& recorder = HapticServiceHeadless::Of(phone);
    EXPECT_EQ(&service, &recorder);
    EXPECT_NE(&HapticServiceHeadless::Of(other), &recorder);

    service.PlayPreset(HapticPreset::Selection, false);
    service.PlayContinuous(0.15f, 0.25f, 30, HapticPreset::None);
    // The list of presets leaves out the continuous call, while calls() holds both.
    EXPECT_EQ(recorder.presetsPlayed(), std::vector<HapticPreset>{HapticPreset::Selection});
    ASSERT_EQ(recorder.calls().size(), 2u);
    EXPECT_FLOAT_EQ(recorder.calls()[1].sharpness, 0.25f);
    EXPECT_TRUE(recorder.isContinuousPlaying());
    // The haptic lasts 30 s: at 29 s it still plays, and at 30.5 s it has ended without a stop.
    sim.Step(29);
    EXPECT_TRUE(recorder.isContinuousPlaying());
    sim.Step(1.5);
    EXPECT_FALSE(recorder.isContinuousPlaying());
    service.PlayContinuous(1, 1, 5, HapticPreset::Warning);
    service.StopContinuous();
    EXPECT_FALSE(recorder.isContinuousPlaying());
    EXPECT_TRUE(HapticServiceHeadless::Of(other).calls().empty());
}

TEST(HapticServiceTest, AnInstalledServiceIsTheOneTheWorldAnswers) {
    engine::testing::Sim sim;
    engine::World& phone = sim.AddWorld("phone");
    // It is given the simulation's clock, so its haptics would be timed by simulated seconds.
    auto mine = std::make_shared<HapticServiceHeadless>(sim.clock());
    Haptics::Install(phone, mine);
    Haptics::Of(phone).PlayPreset(HapticPreset::Failure, true);
    ASSERT_EQ(mine->calls().size(), 1u);
    EXPECT_TRUE(mine->calls()[0].vibrateFallback);
}

}  // namespace
}  // namespace hs::mobile
