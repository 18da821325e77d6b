#include <gtest/gtest.h>

#include <string>

#include "match/LateJoinSpectatorController.h"
#include "match/SpectatingManager.h"
#include "platform/net/NetworkRunner.h"
#include "player/camera/SpectatingCameraController.h"
#include "rooms/FusionPlayerRegistry.h"
#include "scenes/GameScenes.h"
#include "tests/match/MatchFixture.h"

namespace hs {
namespace {

// Phones that arrive while a round runs watch it through their own
// spectator object and leave it when the round is over.
class LateJoinSpectatorTest : public MatchFixture {
protected:
    void SetUp() override { ASSERT_TRUE(Open({"Ava", "Ben", "Cai"})); }

    std::string SessionName() {
        return room.In(Host(), [&] { return room.Flow(Host()).Runner()->SessionInfo().Name(); });
    }

    // A new phone signs in and joins the running round as a spectator.
    engine::World& JoinAsSpectator(const std::string& name) {
        engine::World& phone = room.AddPhone(name);
        auto ready = room.Await(phone, room.In(phone, [&] { return room.Flow(phone).EnsureMainMenuNetworkReady(); }));
        EXPECT_TRUE(ready && *ready);
        const std::string session = SessionName();
        auto joined =
            room.Await(phone, room.In(phone, [&] { return room.Flow(phone).JoinPublicRoomByNameAsSpectator(session); }));
        EXPECT_TRUE(joined && *joined);
        return phone;
    }

    SpectatingManager* Manager(engine::World& world) { return Find<SpectatingManager>(world); }

    bool Watching(engine::World& world) {
        return room.In(world, [&] {
            SpectatingManager* m = world.FindObjectOfType<SpectatingManager>(true);
            return m && m->IsSpectating() && m->GetCurrentSpectatingTarget() != nullptr;
        });
    }

    bool InMainMenu(engine::World& world) {
        return room.In(world, [&] {
            return world.GetActiveScene().name() == GameScenes::MainMenu && room.Flow(world).Runner() == nullptr;
        });
    }

    int HostSpectatorSlots() {
        return room.In(Host(), [&] { return room.Flow(Host()).Players()->CountSlots(RoomJoinMode::Spectator); });
    }
};

TEST_F(LateJoinSpectatorTest, WatchesTheRoundThenComesBackAsAPlayer) {
    ASSERT_TRUE(StartMatch(1, 3, 8));
    room.Run(1.0);
    engine::World& dee = JoinAsSpectator("Dee");
    ASSERT_TRUE(room.RunUntil([&] { return Watching(dee); }, 10));

    room.In(dee, [&] {
        FusionRoomFlow& flow = room.Flow(dee);
        EXPECT_NE(flow.MySpectator(), nullptr);
        EXPECT_EQ(flow.MyPlayer(), nullptr);
        EXPECT_TRUE(flow.Players()->HasLocalAuthority());
        LateJoinSpectatorController* own = LateJoinSpectatorController::FindLocal();
        if (own == nullptr) return ADD_FAILURE() << "no local spectator", 0;
        EXPECT_EQ(own->gameObject()->name(), LateJoinSpectatorController::LocalObjectName);
        EXPECT_TRUE(own->IsLocalCameraRigActive());
        SpectatingCameraController* camera = SpectatingCameraController::Active();
        if (camera == nullptr) return ADD_FAILURE() << "no active camera", 0;
        EXPECT_TRUE(camera->gameObject()->GetComponentInParent<LateJoinSpectatorController>(true) == own);
        SpectatingManager* m = dee.FindObjectOfType<SpectatingManager>(true);
        EXPECT_TRUE(m->IsLateJoinSpectating());
        EXPECT_EQ(m->Targets().size(), 3u);
        EXPECT_EQ(camera->Target(), m->GetCurrentSpectatingTarget()->GetSpectatingTargetTransform());
        return 0;
    });
    // The other peers keep their copy of the spectator object inert.
    room.In(Phone(1), [&] {
        for (LateJoinSpectatorController* c : Phone(1).FindObjectsOfType<LateJoinSpectatorController>(true)) {
            EXPECT_FALSE(c->IsLocalSpectator());
            EXPECT_FALSE(c->IsLocalCameraRigActive());
        }
        return 0;
    });
    EXPECT_EQ(HostSpectatorSlots(), 1);

    // The round ends: the spectator leaves for the menu, by choice.
    ASSERT_TRUE(room.RunUntil([&] { return InMainMenu(dee); }, 60));
    ASSERT_TRUE(room.RunUntil([&] { return HostSpectatorSlots() == 0; }, 5));
    EXPECT_EQ(StateOn(Host()), GameState::Lobby);

    // Back as a player, in the lobby with the others.
    const std::string session = SessionName();
    auto joined = room.Await(dee, room.In(dee, [&] { return room.Flow(dee).JoinPublicRoomByName(session); }));
    ASSERT_TRUE(joined && *joined);
    ASSERT_TRUE(room.RunUntil([&] { return room.AllSeeEveryone(); }, 15));
    room.In(dee, [&] {
        EXPECT_NE(room.Flow(dee).MyPlayer(), nullptr);
        EXPECT_EQ(room.Flow(dee).MySpectator(), nullptr);
        return 0;
    });
}

}  // namespace
}  // namespace hs
