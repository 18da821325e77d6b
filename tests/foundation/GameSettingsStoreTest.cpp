/*
 * Checks that the settings are read from the current world's PlayerPrefs on first use, held from
 * then on, and written back by each setter. The store is reached through static calls, so every
 * test first adds a world and opens a WorldScope on it. Values meant to be loaded must be stored
 * before the first getter runs.
 */
#include "foundation/GameSettingsStore.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"

namespace hs::test {
namespace {

class GameSettingsStoreTest : public ::testing::Test {
protected:
    // Starts without a world, so a test can end one and add another under the same name.
    engine::testing::Sim sim;
};

TEST_F(GameSettingsStoreTest, AFirstRunReadsTheDefaultsOnceAndLogsThem) {
    engine::World& world = sim.AddWorld("phone");
    engine::WorldScope scope(world);
    LogCapture log;
    // Asking whether the settings are loaded must not load them; the first getter does.
    EXPECT_FALSE(GameSettingsStore::IsLoaded());
    EXPECT_FLOAT_EQ(GameSettingsStore::GetLookSensitivity(), 0.32f);
    EXPECT_TRUE(GameSettingsStore::GetSoundsEnabled());
    EXPECT_TRUE(GameSettingsStore::GetMusicEnabled());
    EXPECT_TRUE(GameSettingsStore::GetHapticsEnabled());
    // One load reads and logs all four values, so the three getters after the first add no line.
    EXPECT_EQ(log.Count(LogLevel::Info, "Loaded Settings! Look: 0.32, Sounds: True, Music: True, Haptics: True"), 1);
    GameSettingsStore::GetMusicEnabled();
    EXPECT_EQ(log.Count(LogLevel::Info, "Loaded Settings!"), 1);
    // Read once per run: a later change of the file is not seen.
    world.playerPrefs().SetInt(GameSettingsStore::SOUNDS_KEY, 0);
    EXPECT_TRUE(GameSettingsStore::GetSoundsEnabled());
}

TEST_F(GameSettingsStoreTest, ASwitchIsOnOnlyWhenStoredAsOne) {
    engine::World& world = sim.AddWorld("phone");
    engine::WorldScope scope(world);
    // 2 is neither on nor off as stored, and must read as off: the test is for exactly 1, not for
    // nonzero.
    world.playerPrefs().SetInt(GameSettingsStore::SOUNDS_KEY, 2);
    world.playerPrefs().SetInt(GameSettingsStore::MUSIC_KEY, 0);
    world.playerPrefs().SetString(GameSettingsStore::HAPTICS_KEY, "1");  // another type reads as the default
    EXPECT_FALSE(GameSettingsStore::GetSoundsEnabled());
    EXPECT_FALSE(GameSettingsStore::GetMusicEnabled());
    EXPECT_TRUE(GameSettingsStore::GetHapticsEnabled());
}

TEST_F(GameSettingsStoreTest, ChangesAreSavedAndSurviveARestart) {
    {
        engine::World& world = sim.AddWorld("phone");
        engine::WorldScope scope(world);
        GameSettingsStore::SetSoundsEnabled(false);
        GameSettingsStore::SetHapticsEnabled(false);
        GameSettingsStore::SetLookSensitivity(0.75f);
        EXPECT_FALSE(GameSettingsStore::GetSoundsEnabled());
        // Each setter has saved by the time it returns. Without that, the changes would be lost
        // when the world is removed below.
        EXPECT_FALSE(world.playerPrefs().IsDirty());
        sim.RemoveWorld(world);  // an abrupt end: nothing is saved on the way out
    }
    // The same name brings back the stored preferences, but the settings have to be loaded anew.
    // Music was never set, so it still reads as its default.
    engine::World& again = sim.AddWorld("phone");
    engine::WorldScope scope(again);
    EXPECT_FALSE(GameSettingsStore::GetSoundsEnabled());
    EXPECT_TRUE(GameSettingsStore::GetMusicEnabled());
    EXPECT_FALSE(GameSettingsStore::GetHapticsEnabled());
    EXPECT_FLOAT_EQ(GameSettingsStore::GetLookSensitivity(), 0.75f);
}

}  // namespace
}  // namespace hs::test
