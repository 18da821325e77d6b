#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "rooms/ReconnectRecord.h"
#include "match/GameplayManager.h"
#include "tests/scenes/ReconnectPhones.h"

namespace hs {
namespace {

// Plays whole reconnect journeys on simulated phones that share one local cloud: short drops, app
// restarts, departing hosts, expired places and chosen leaves. Each test signs phones in, has the
// first create a room and the others join by its code, then disturbs a connection or a phone and
// advances the simulated clock until a condition holds. Results are read from both ends: the
// client's screen, stored record and error toasts, and the host's count of player places. Time
// limits are simulated seconds, and several carry meaning because they separate a place freed at
// once from one freed when its reservation ends.
class ReconnectJourneyTest : public ::testing::Test, public test::ReconnectPhones {
protected:
    FusionReconnectCoordinator& Coordinator(engine::World& world) { return *Flow(world).Reconnect(); }
    RoomReconnectState State(engine::World& world) { return In(world, [&] { return Flow(world).ReconnectState(); }); }
    // Records every state the phone's coordinator goes through from now on.
    void StatesOf(engine::World& world) {
        (void)In(world, [&] {
            // Only changes after this call are recorded, so it must run before the clock advances
            // past the first state a test expects.
            return Flow(world).ReconnectStateChanged.AddListener(
                [this](RoomReconnectState state) { seenStates.push_back(state); });
        });
    }
    std::vector<RoomReconnectState> seenStates;

    // Counts places rather than live connections: a dropped player whose place is reserved still
    // counts, so the number stays at 2 while one of two phones is away.
    int PlayerPlacesOnHost(engine::World& host) {
        return In(host, [&] { return Flow(host).Players()->CountSlots(RoomJoinMode::Player); });
    }
};

TEST_F(ReconnectJourneyTest, AQuickRejoinAfterAShortDropKeepsTheSameObject) {
    engine::World& host = AddPhone("Ava");
    engine::World& client = AddPhone("Ben");
    const std::string code = CreateRoom(host);
    ASSERT_TRUE(Join(client, code));
    const auto before = MyObjectId(client);
    // Without this check, two missing ids would compare equal later and the same-object test would
    // pass with no object at all.
    ASSERT_TRUE(before);

    cloud.cloud().DropConnection(CloudPeerOf(client));
    ASSERT_TRUE(sim.RunUntil([&] { return State(client) == RoomReconnectState::QuickReconnecting; }, 2));
    EXPECT_TRUE(OverlayVisible(client));
    EXPECT_TRUE(In(client, [&] { return Flow(client).Players()->IsNetworkInputSuspended(); }));
    EXPECT_TRUE(ReconnectRecord::FromJson(StoredRecord(client)).record->ClientReconnectInProgress);
    // The condition is never true, so this simply lets 3 more seconds pass with the connection
    // still down.
    sim.RunUntil([] { return false; }, 3);
    cloud.cloud().RestoreConnection(CloudPeerOf(client));

    // InRoom already requires a running runner, a room session, the player's own object and the
    // Connected state; the overlay is checked as well because it is separate from them.
    ASSERT_TRUE(sim.RunUntil([&] { return InRoom(client) && !OverlayVisible(client); }, 5));
    EXPECT_EQ(MyObjectId(client), before);
    EXPECT_FALSE(In(client, [&] { return Flow(client).Players()->IsNetworkInputSuspended(); }));
    EXPECT_FALSE(ReconnectRecord::FromJson(StoredRecord(client)).record->ClientReconnectInProgress);
    EXPECT_EQ(PlayerPlacesOnHost(host), 2);
    EXPECT_TRUE(toasts[&client].empty());
}

TEST_F(ReconnectJourneyTest, AnAppRestartInsideTheRoomRejoinsTheSamePlace) {
    engine::World& host = AddPhone("Ava");
    // A pointer, since Restart hands back the World to use from then on and the variable has to
    // follow it.
    engine::World* client = &AddPhone("Ben");
    const std::string code = CreateRoom(host);
    ASSERT_TRUE(Join(*client, code));
    const auto before = MyObjectId(*client);

    client = &Restart(*client);
    StatesOf(*client);
    ASSERT_TRUE(sim.RunUntil([&] { return InRoom(*client) && !OverlayVisible(*client); }, 20));
    // The whole sequence is compared, so an extra, repeated or reordered state fails the test.
    EXPECT_EQ(seenStates, (std::vector<RoomReconnectState>{RoomReconnectState::RebuildingRunner,
                                                           RoomReconnectState::Rejoining,
                                                           RoomReconnectState::Connected}));
    EXPECT_EQ(MyObjectId(*client), before);
    EXPECT_EQ(PlayerPlacesOnHost(host), 2);
    EXPECT_FALSE(ReconnectRecord::FromJson(StoredRecord(*client)).record->ClientReconnectInProgress);
    EXPECT_TRUE(toasts[client].empty());
}

TEST_F(ReconnectJourneyTest, TheHostLeavingBringsEveryClientToTheMainMenuWithTheHostLeftText) {
    engine::World& host = AddPhone("Ava");
    engine::World& ben = AddPhone("Ben");
    engine::World& cai = AddPhone("Cai");
    const std::string code = CreateRoom(host);
    ASSERT_TRUE(Join(ben, code));
    ASSERT_TRUE(Join(cai, code));

    LeaveByChoice(host);
    ASSERT_TRUE(sim.RunUntil([&] { return InMainMenu(host) && InMainMenu(ben) && InMainMenu(cai); }, 10));
    for (engine::World* client : {&ben, &cai}) {
        // Comparing the full list also catches a second toast, not just a wrong text.
        EXPECT_EQ(toasts[client], std::vector<std::string>{Text(*client, "Gameplay_HostLeft")}) << client->name();
        EXPECT_EQ(StoredRecord(*client), "") << client->name();
    }
    EXPECT_TRUE(toasts[&host].empty());
}

// A host whose app is killed sends no leave message: the cloud ends the
// session as not found, and every client is back in the main menu with
// the host-left text.
TEST_F(ReconnectJourneyTest, AVanishedHostBringsEveryClientToTheMainMenu) {
    engine::World& host = AddPhone("Ava");
    engine::World& ben = AddPhone("Ben");
    engine::World& cai = AddPhone("Cai");
    const std::string code = CreateRoom(host);
    ASSERT_TRUE(Join(ben, code));
    ASSERT_TRUE(Join(cai, code));
    Remove(host);
    ASSERT_TRUE(sim.RunUntil([&] { return InMainMenu(ben) && InMainMenu(cai); }, 15));
    for (engine::World* client : {&ben, &cai}) {
        EXPECT_EQ(toasts[client], std::vector<std::string>{Text(*client, "Gameplay_HostLeft")}) << client->name();
        EXPECT_EQ(StoredRecord(*client), "") << client->name();
    }
}

TEST_F(ReconnectJourneyTest, AClientAwayLongerThanTheReservationIsInTheMenuAndItsPlaceIsFreed) {
    engine::World& host = AddPhone("Ava");
    engine::World& client = AddPhone("Ben");
    const std::string code = CreateRoom(host);
    ASSERT_TRUE(Join(client, code));

    cloud.cloud().DropConnection(CloudPeerOf(client));
    // The connection is never restored here, so the client has to give up by itself.
    ASSERT_TRUE(sim.RunUntil([&] { return InMainMenu(client); }, 20));
    EXPECT_EQ(toasts[&client], std::vector<std::string>{Text(client, "Loading_ConnectionLost")});
    EXPECT_EQ(StoredRecord(client), "");
    EXPECT_EQ(PlayerPlacesOnHost(host), 2);  // kept for the reservation
    // The host frees the place on its own clock, well after the client reached the menu: the count
    // goes from 2 to 1 within a further 95 seconds.
    ASSERT_TRUE(sim.RunUntil([&] { return PlayerPlacesOnHost(host) == 1; }, 95));
}

TEST_F(ReconnectJourneyTest, AClientLeavingByChoiceFreesItsPlaceAtOnce) {
    engine::World& host = AddPhone("Ava");
    engine::World& client = AddPhone("Ben");
    const std::string code = CreateRoom(host);
    ASSERT_TRUE(Join(client, code));
    LeaveByChoice(client);
    ASSERT_TRUE(sim.RunUntil([&] { return InMainMenu(client); }, 5));
    // One second is far below the reservation wait, so a place freed only by expiry would fail
    // here.
    EXPECT_TRUE(sim.RunUntil([&] { return PlayerPlacesOnHost(host) == 1; }, 1));
    EXPECT_TRUE(toasts[&client].empty());
}

// The host takes the leaver from the sender the cloud stamped: a client's
// leave message naming another player frees only the sender's place.
TEST_F(ReconnectJourneyTest, ALeaveMessageMarksOnlyItsSender) {
    engine::World& host = AddPhone("Ava");
    engine::World& ben = AddPhone("Ben");
    engine::World& cai = AddPhone("Cai");
    const std::string code = CreateRoom(host);
    ASSERT_TRUE(Join(ben, code));
    ASSERT_TRUE(Join(cai, code));
    // The call is made inside Ben's World, so Ben is the sender, while the player and name it
    // passes are Cai's.
    In(ben, [&] {
        net::PlayerRef caiPlayer = Flow(cai).Runner()->LocalPlayer();
        for (GameplayManager* gameplay : ben.FindObjectsOfType<GameplayManager>())
            gameplay->RPC_RequestLeaveRoom(caiPlayer, net::NetworkString<32>("Cai"));
        return 0;
    });
    // Gives the message half a second to reach the host before any connection drops.
    sim.RunUntil([] { return false; }, 0.5);
    // Had the host believed the message's argument, Cai would count as having left and this drop
    // would bring the count from 3 to 2.
    cloud.cloud().DropConnection(CloudPeerOf(cai));
    sim.RunUntil([] { return false; }, 12);
    EXPECT_EQ(PlayerPlacesOnHost(host), 3);  // Cai's place is kept for its return
    cloud.cloud().DropConnection(CloudPeerOf(ben));
    // Cai has now been away about 24 seconds, still within the reservation, so the fall from 3 to
    // 2 comes from Ben's place alone.
    sim.RunUntil([] { return false; }, 12);
    EXPECT_EQ(PlayerPlacesOnHost(host), 2);  // Ben asked to leave: freed at once
}

}  // namespace
}  // namespace hs
