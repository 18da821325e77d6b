#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/GameText.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/mobile/IdentityServiceHeadless.h"
#include "platform/net/NetworkCloud.h"
#include "player/PlayerSpawner.h"
#include "rooms/FusionRoomFlow.h"
#include "scenes/GameScenes.h"
#include "scenes/GameWorld.h"

namespace hs {
namespace {

// Phones with the game's own scenes on one cloud, signing in with the
// headless identity service the cloud verifies.
class RoomJourneyTest : public ::testing::Test {
protected:
    engine::World& AddPhone(const std::string& userName) {
        engine::World& world = cloud.AddWorld(userName);
        auto identity = std::make_shared<mobile::IdentityServiceHeadless>(sim.clock(), mobile::IdentitySettings{"journey"});
        if (cloud.cloud().PeerCount() == 0 && !verifier) {
            verifier = true;
            cloud.cloud().SetIdentityVerifier(identity->Signer());
        }
        GameWorld::Prepare(world, identity);
        engine::WorldScope scope(world);
        world.playerPrefs().SetString("UserName", userName);
        world.LoadScene(GameScenes::MainMenu);
        tasks::Task<bool> ready = Flow(world).EnsureMainMenuNetworkReady();
        EXPECT_TRUE(Await(world, ready)) << userName;
        return world;
    }

    static FusionRoomFlow& Flow(engine::World& world) {
        engine::WorldScope scope(world);
        return *FusionRoomFlow::Instance();
    }

    template <class T>
    T Await(engine::World& world, tasks::Task<T> task, double seconds = 10) {
        EXPECT_TRUE(sim.RunUntil([&] { return task.IsCompleted(); }, seconds));
        engine::WorldScope scope(world);
        return task.IsCompletedSuccessfully() ? task.Result() : T{};
    }

    template <class F>
    auto In(engine::World& world, F&& f) {
        engine::WorldScope scope(world);
        return f();
    }

    std::vector<std::string> NamesSeenBy(engine::World& world) {
        engine::WorldScope scope(world);
        std::vector<std::string> names;
        for (const auto& spawner : PlayerSpawner::ActiveSpawners())
            if (spawner && spawner->IsNetworkObjectValid()) names.push_back(spawner->PlayerName());
        std::sort(names.begin(), names.end());
        return names;
    }

    bool InMainMenu(engine::World& world) {
        engine::WorldScope scope(world);
        FusionRoomFlow& flow = Flow(world);
        return world.GetActiveScene().name() == GameScenes::MainMenu && flow.Runner() == nullptr &&
               !flow.loadingCanvasHandler->gameObject()->activeInHierarchy();
    }

    bool Leave(engine::World& world) {
        In(world, [&] { return Flow(world).ReturnToMainMenuWithLoading(0.25f); });
        return sim.RunUntil([&] { return InMainMenu(world); }, 5);
    }

    engine::testing::Sim sim;
    net::testing::SimCloud cloud{sim};
    bool verifier = false;
};

TEST_F(RoomJourneyTest, APrivateRoomIsJoinedByItsTypedCodeAndBothLeavesEndInTheMainMenu) {
    engine::World& host = AddPhone("Ava");
    engine::World& client = AddPhone("Ben");

    std::optional<std::string> code = Await(host, In(host, [&] { return Flow(host).CreateRoom("  Den ", 40, false); }));
    ASSERT_TRUE(code.has_value());
    ASSERT_EQ(code->size(), 6u);
    EXPECT_EQ(Flow(host).CurrentRoomName(), "Den");
    EXPECT_EQ(Flow(host).CurrentRoomMaxPlayers(), 16);
    ASSERT_TRUE(cloud.cloud().FindSession(*code).has_value());
    EXPECT_FALSE(cloud.cloud().FindSession(*code)->IsVisible);

    std::string typed = "  " + Text::ToLower(*code) + " ";
    EXPECT_TRUE(Await(client, In(client, [&] { return Flow(client).JoinRoomByCode(typed); })));
    EXPECT_FALSE(Flow(client).LastRoomStartFailure().HasFailure());

    std::vector<std::string> everyone{"Ava", "Ben"};
    EXPECT_TRUE(sim.RunUntil([&] { return NamesSeenBy(host) == everyone && NamesSeenBy(client) == everyone; }, 5));
    EXPECT_TRUE(sim.RunUntil([&] { return !In(client, [&] { return Flow(client).loadingCanvasHandler->gameObject()->activeInHierarchy(); }); }, 5));

    EXPECT_TRUE(Leave(client));
    EXPECT_TRUE(Leave(host));
    EXPECT_FALSE(cloud.cloud().FindSession(*code).has_value());
}

// The game's listeners of the local player (spectating, buttons, timers)
// read the room's record of it when it is announced.
TEST_F(RoomJourneyTest, TheHostsOwnPlayerIsInTheRoomWhenItsArrivalIsAnnounced) {
    engine::World& host = AddPhone("Ava");
    int announced = 0;
    bool listed = false;
    std::int32_t generation = -1;
    In(host, [&] {
        Flow(host).onMyPlayerJoined.AddListener([&](net::NetworkObject* object) {
            ++announced;
            FusionRoomFlow& flow = *FusionRoomFlow::Instance();
            net::NetworkObject* own = nullptr;
            listed = flow.TryGetPlayerObject(flow.Runner()->LocalPlayer(), own) && own == object;
            generation = object->gameObject()->GetComponent<PlayerSpawner>()->ReconnectGeneration();
        });
    });
    ASSERT_TRUE(Await(host, In(host, [&] { return Flow(host).CreateRoom("Den", 4, false); })).has_value());
    EXPECT_TRUE(sim.RunUntil([&] { return announced > 0; }, 5));
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(listed);
    EXPECT_EQ(generation, 1);
}

TEST_F(RoomJourneyTest, APublicRoomIsJoinedFromTheRoomList) {
    engine::World& host = AddPhone("Ava");
    engine::World& client = AddPhone("Ben");
    std::optional<std::string> code = Await(host, In(host, [&] { return Flow(host).CreateRoom("Den", 4, true); }));
    ASSERT_EQ(code, std::optional<std::string>(""));

    auto listed = [&] {
        engine::WorldScope scope(client);
        for (const auto& room : Flow(client).Sessions().AvailableRooms())
            if (room.Name() == "Den") return true;
        return false;
    };
    ASSERT_TRUE(sim.RunUntil(listed, 5));
    EXPECT_TRUE(Await(client, In(client, [&] { return Flow(client).JoinPublicRoomByName("Den"); })));
    std::vector<std::string> everyone{"Ava", "Ben"};
    EXPECT_TRUE(sim.RunUntil([&] { return NamesSeenBy(client) == everyone; }, 5));
}

TEST_F(RoomJourneyTest, AWrongCodeAndAStartDuringAStartAreRefusedWithTheirTexts) {
    engine::World& client = AddPhone("Ben");

    tasks::Task<bool> join = In(client, [&] { return Flow(client).JoinRoomByCode("zzzzzz"); });
    // Another start while this one runs is turned away at once.
    tasks::Task<std::optional<std::string>> busy = In(client, [&] { return Flow(client).CreateRoom("Den", 4, false); });
    ASSERT_TRUE(busy.IsCompleted());
    EXPECT_FALSE(In(client, [&] { return busy.Result(); }).has_value());
    EXPECT_EQ(Flow(client).LastRoomStartFailure().Reason(), RoomStartFailureReason::Busy);
    EXPECT_EQ(In(client, [&] { return Flow(client).GetLastRoomStartFailureMessage(RoomJoinMode::Player); }),
              In(client, [&] { return GameText::Get("Room_Error_UnableToJoin"); }));

    EXPECT_FALSE(Await(client, join));
    RoomStartFailureSnapshot failure = Flow(client).LastRoomStartFailure();
    EXPECT_EQ(failure.Reason(), RoomStartFailureReason::RoomNotFound);
    EXPECT_EQ(failure.SessionName(), "ZZZZZZ");
    EXPECT_EQ(In(client, [&] { return Flow(client).GetLastRoomStartFailureMessage(RoomJoinMode::Player); }),
              "Room not found");
    EXPECT_FALSE(cloud.cloud().FindSession("ZZZZZZ").has_value());
    EXPECT_TRUE(sim.RunUntil([&] { return InMainMenu(client); }, 3));
}

TEST_F(RoomJourneyTest, APlayerBeyondTheRoomsPlacesIsRefused) {
    engine::World& host = AddPhone("Ava");
    engine::World& first = AddPhone("Ben");
    engine::World& late = AddPhone("Cai");
    auto lateJoin = [&](const std::string& code) {
        bool joined = Await(late, In(late, [&] { return Flow(late).JoinRoomByCode(code); }));
        EXPECT_FALSE(joined);
        EXPECT_EQ(Flow(late).LastRoomStartFailure().Operation(), "JoinRoomStartGame");
        return In(late, [&] { return Flow(late).GetLastRoomStartFailureMessage(RoomJoinMode::Player); });
    };

    // With spectator places left the cloud lets the join through and the
    // host turns the third player away; the service reports no reason.
    std::optional<std::string> code = Await(host, In(host, [&] { return Flow(host).CreateRoom("Den", 2, false); }));
    ASSERT_TRUE(code.has_value());
    EXPECT_TRUE(Await(first, In(first, [&] { return Flow(first).JoinRoomByCode(*code); })));
    EXPECT_EQ(lateJoin(*code), In(late, [&] { return GameText::Get("Room_Error_FailedToJoin"); }));
    EXPECT_EQ(Flow(late).LastRoomStartFailure().ShutdownReason(), net::ShutdownReason::ConnectionRefused);

    // A room without spectator places is full at the cloud.
    EXPECT_TRUE(Leave(first));
    EXPECT_TRUE(Leave(host));
    Flow(host).maxSpectators = 0;
    code = Await(host, In(host, [&] { return Flow(host).CreateRoom("Den", 2, false); }));
    ASSERT_TRUE(code.has_value());
    EXPECT_TRUE(Await(first, In(first, [&] { return Flow(first).JoinRoomByCode(*code); })));
    EXPECT_EQ(lateJoin(*code), In(late, [&] { return GameText::Get("Room_Error_Full"); }));
    EXPECT_EQ(Flow(late).LastRoomStartFailure().Reason(), RoomStartFailureReason::RoomFull);
}

}  // namespace
}  // namespace hs
