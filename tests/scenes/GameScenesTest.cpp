/*
 * Loads the game's registered scenes into a single simulated world and checks what they contain.
 * The menu's long-lived services must survive a trip to the lobby and back without being doubled,
 * and the lobby must hold its full set of spawn points. The last test adds a second world and
 * compares the network template ids the two arrive at.
 */
#include "scenes/GameScenes.h"

#include <gtest/gtest.h>

#include "foundation/AudioManager.h"
#include "foundation/ToastManager.h"
#include "foundation/VibrationsManager.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "rooms/FusionRoomFlow.h"
#include "rooms/FusionSpawnPoint.h"
#include "scenes/GameNetworkTemplates.h"

namespace hs {
namespace {

class GameScenesTest : public ::testing::Test {
protected:
    // The members below are initialised before this body runs, so the world already exists when
    // the scenes are registered.
    GameScenesTest() { GameScenes::Register(world); }

    // The order of these three matters: the sim creates the world and the scope refers to it.
    // Destruction runs in reverse, so the scope ends before the sim goes away.
    engine::testing::Sim sim;
    engine::World& world = sim.AddWorld("phone");
    engine::WorldScope scope{world};
};

TEST_F(GameScenesTest, TheMainMenuKeepsOneRoomFlowWithAHiddenOverlayAcrossItsReloads) {
    world.LoadScene(GameScenes::MainMenu);
    FusionRoomFlow* flow = FusionRoomFlow::Instance();
    ASSERT_NE(flow, nullptr);
    ASSERT_NE(flow->loadingCanvasHandler.Get(), nullptr);
    // The overlay has to exist but be inactive; if it were active, it would cover the menu right
    // from the start.
    EXPECT_FALSE(flow->loadingCanvasHandler->gameObject()->activeInHierarchy());
    EXPECT_EQ(flow->roomStatePrefab, GameNetworkTemplates::Of(world).roomState);
    EXPECT_EQ(flow->playerPrefab, GameNetworkTemplates::Of(world).player);
    EXPECT_NE(ToastManager::Instance(), nullptr);
    ASSERT_NE(AudioManager::Instance(), nullptr);
    EXPECT_EQ(AudioManager::Instance()->audioSources.size(), 15u);
    EXPECT_NE(VibrationsManager::Instance(), nullptr);

    // Going through the lobby loads the menu scene a second time, which brings the risk of a
    // second set of services. The two frames give any surplus copies time to be removed before the
    // count.
    world.LoadScene(GameScenes::Lobby);
    world.LoadScene(GameScenes::MainMenu);
    sim.StepFrames(2);
    // The same address shows that the first flow survived; the counts of one show that the reload
    // left no other beside it.
    EXPECT_EQ(FusionRoomFlow::Instance(), flow);
    EXPECT_EQ(world.FindObjectsOfType<FusionRoomFlow>(true).size(), 1u);
    EXPECT_EQ(world.FindObjectsOfType<ToastManager>(true).size(), 1u);
    EXPECT_EQ(world.FindObjectsOfType<AudioManager>(true).size(), 1u);
    EXPECT_EQ(world.FindObjectsOfType<VibrationsManager>(true).size(), 1u);
}

TEST_F(GameScenesTest, TheLobbyIsTheRoomSceneWithItsSpawnPoints) {
    // Loads by build index and then checks the name, so the two ways of naming the lobby must lead
    // to the same scene.
    engine::Scene* lobby = world.LoadScene(GameScenes::LobbyBuildIndex);
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->name(), GameScenes::Lobby);
    EXPECT_EQ(world.FindObjectsOfType<FusionSpawnPoint>().size(),
              static_cast<std::size_t>(GameScenes::LobbySpawnPointCount));
}

TEST_F(GameScenesTest, EveryPeerNumbersTheTemplatesAlike) {
    // GameScenes::Register is not called for this world, so the ids must agree even though the two
    // worlds were set up differently.
    engine::World& other = sim.AddWorld("other");
    const GameNetworkTemplates& mine = GameNetworkTemplates::Of(world);
    const GameNetworkTemplates& theirs = GameNetworkTemplates::Of(other);
    EXPECT_TRUE(mine.roomState.IsValid());
    EXPECT_EQ(mine.roomState, theirs.roomState);
    EXPECT_EQ(mine.player, theirs.player);
    EXPECT_NE(mine.player, mine.roomState);
    // Asking again registers nothing more.
    EXPECT_EQ(&GameNetworkTemplates::Of(world), &mine);
}

}  // namespace
}  // namespace hs
