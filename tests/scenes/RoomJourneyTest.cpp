/*
 * Plays whole room visits on simulated phones against a simulated cloud: creating, joining by code
 * or from the list, being refused, and leaving. Each test adds its own phones, lets a host create
 * a room where one is needed, and then compares what the phones, the room flow and the cloud
 * report. A refused start leaves its details in the flow's LastRoomStartFailure, which a later
 * failure replaces, so the tests read it before the next attempt.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/GameText.h"
#include "platform/core/Text.h"
#include "player/PlayerSpawner.h"
#include "rooms/FusionRoomFlow.h"
#include "tests/support/GameRoom.h"

namespace hs {
namespace {

// GameRoom is a base class, not a member, so the test bodies call AddPhone, Create, Leave and the
// rest directly.
class RoomJourneyTest : public ::testing::Test, protected testsupport::GameRoom {};

TEST_F(RoomJourneyTest, APrivateRoomIsJoinedByItsTypedCodeAndBothLeavesEndInTheMainMenu) {
    engine::World& host = AddPhone("Ava");
    engine::World& client = AddPhone("Ben");

    // Both arguments are outside what a room keeps: the name comes back trimmed to "Den", and the
    // 40 places come back as 16.
    std::optional<std::string> code = Create(host, false, 40, "  Den ");
    ASSERT_TRUE(code.has_value());
    ASSERT_EQ(code->size(), 6u);
    EXPECT_EQ(Flow(host).CurrentRoomName(), "Den");
    EXPECT_EQ(Flow(host).CurrentRoomMaxPlayers(), 16);
    ASSERT_TRUE(cloud().FindSession(*code).has_value());
    // A private room does exist at the cloud, where its code finds it, but it is not marked
    // visible.
    EXPECT_FALSE(cloud().FindSession(*code)->IsVisible);

    // The join must cope with lower case and stray spaces: a code such as "ABCDEF" would be typed
    // as "  abcdef ".
    std::string typed = "  " + Text::ToLower(*code) + " ";
    EXPECT_TRUE(JoinByCode(client, typed));
    EXPECT_FALSE(Flow(client).LastRoomStartFailure().HasFailure());

    std::vector<std::string> everyone{"Ava", "Ben"};
    // The vectors are compared in order, so both phones must list Ava before Ben, not merely know
    // both names.
    EXPECT_TRUE(RunUntil([&] { return NamesSeenBy(host) == everyone && NamesSeenBy(client) == everyone; }));
    EXPECT_TRUE(RunUntil([&] { return !OverlayShown(client); }));

    EXPECT_TRUE(Leave(client));
    EXPECT_TRUE(Leave(host));
    EXPECT_FALSE(cloud().FindSession(*code).has_value());
}

// The game's listeners of the local player (spectating, buttons, timers)
// read the room's record of it when it is announced.
TEST_F(RoomJourneyTest, TheHostsOwnPlayerIsInTheRoomWhenItsArrivalIsAnnounced) {
    engine::World& host = AddPhone("Ava");
    int announced = 0;
    bool listed = false;
    std::int32_t generation = -1;
    // The listener is added before the room is created, so the announcement cannot come before it.
    In(host, [&] {
        Flow(host).onMyPlayerJoined.AddListener([&](net::NetworkObject* object) {
            ++announced;
            FusionRoomFlow& flow = *FusionRoomFlow::Instance();
            net::NetworkObject* own = nullptr;
            // The record is read inside the callback because the moment is what counts. Read after
            // the run, it would also pass if the player were listed only after the announcement.
            listed = flow.TryGetPlayerObject(flow.Runner()->LocalPlayer(), own) && own == object;
            generation = object->gameObject()->GetComponent<PlayerSpawner>()->ReconnectGeneration();
        });
    });
    ASSERT_TRUE(Create(host, false, 4).has_value());
    EXPECT_TRUE(RunUntil([&] { return announced > 0; }));
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(listed);
    // The variable starts at -1, so a 1 can only have come from the callback: a first arrival has
    // generation 1.
    EXPECT_EQ(generation, 1);
}

TEST_F(RoomJourneyTest, APublicRoomIsJoinedFromTheRoomList) {
    engine::World& host = AddPhone("Ava");
    engine::World& client = AddPhone("Ben");
    ASSERT_EQ(Create(host, true, 4), std::optional<std::string>(""));
    // Create was given no name here, yet the room is found in the list as "Den".
    EXPECT_TRUE(JoinFromList(client, "Den"));
    std::vector<std::string> everyone{"Ava", "Ben"};
    EXPECT_TRUE(RunUntil([&] { return NamesSeenBy(client) == everyone; }));
}

TEST_F(RoomJourneyTest, AWrongCodeAndAStartDuringAStartAreRefusedWithTheirTexts) {
    engine::World& client = AddPhone("Ben");

    // The join is started but not awaited, and no frame runs before the next call, so the flow is
    // still busy when the second start arrives.
    tasks::Task<bool> join = In(client, [&] { return Flow(client).JoinRoomByCode("zzzzzz"); });
    // Another start while this one runs is turned away at once.
    tasks::Task<std::optional<std::string>> busy = In(client, [&] { return Flow(client).CreateRoom("Den", 4, false); });
    // The refusal must be complete without a single frame, which also makes it possible to read
    // Result() on the next line.
    ASSERT_TRUE(busy.IsCompleted());
    EXPECT_FALSE(In(client, [&] { return busy.Result(); }).has_value());
    EXPECT_EQ(Flow(client).LastRoomStartFailure().Reason(), RoomStartFailureReason::Busy);
    EXPECT_EQ(In(client, [&] { return Flow(client).GetLastRoomStartFailureMessage(RoomJoinMode::Player); }),
              In(client, [&] { return GameText::Get("Room_Error_UnableToJoin"); }));

    // Finishing the join replaces the Busy failure with its own, so the checks on Busy have to
    // come before this line.
    EXPECT_FALSE(Await(client, join));
    RoomStartFailureSnapshot failure = Flow(client).LastRoomStartFailure();
    EXPECT_EQ(failure.Reason(), RoomStartFailureReason::RoomNotFound);
    EXPECT_EQ(failure.SessionName(), "ZZZZZZ");
    EXPECT_EQ(In(client, [&] { return Flow(client).GetLastRoomStartFailureMessage(RoomJoinMode::Player); }),
              "Room not found");
    // A failed join must not create the session it was looking for.
    EXPECT_FALSE(cloud().FindSession("ZZZZZZ").has_value());
    EXPECT_TRUE(RunUntil([&] { return InMainMenu(client); }, 3));
}

TEST_F(RoomJourneyTest, APlayerBeyondTheRoomsPlacesIsRefused) {
    engine::World& host = AddPhone("Ava");
    engine::World& first = AddPhone("Ben");
    engine::World& late = AddPhone("Cai");
    // Makes one refused attempt and returns the text the player would see. Both refusals below
    // fail in the same operation and differ in their texts.
    auto lateJoin = [&](const std::string& code) {
        EXPECT_FALSE(JoinByCode(late, code));
        EXPECT_EQ(Flow(late).LastRoomStartFailure().Operation(), "JoinRoomStartGame");
        return In(late, [&] { return Flow(late).GetLastRoomStartFailureMessage(RoomJoinMode::Player); });
    };

    // With spectator places left the cloud lets the join through and the
    // host turns the third player away; the service reports no reason.
    std::optional<std::string> code = Create(host, false, 2);
    ASSERT_TRUE(code.has_value());
    EXPECT_TRUE(JoinByCode(first, *code));
    EXPECT_EQ(lateJoin(*code), In(late, [&] { return GameText::Get("Room_Error_FailedToJoin"); }));
    EXPECT_EQ(Flow(late).LastRoomStartFailure().ShutdownReason(), net::ShutdownReason::ConnectionRefused);

    // A room without spectator places is full at the cloud.
    EXPECT_TRUE(Leave(first));
    EXPECT_TRUE(Leave(host));
    // The limit is set before Create so that the new room is made with it. Without spectator
    // places, Ava and Ben fill the room of 2, and the third join finds it full.
    Flow(host).maxSpectators = 0;
    code = Create(host, false, 2);
    ASSERT_TRUE(code.has_value());
    EXPECT_TRUE(JoinByCode(first, *code));
    EXPECT_EQ(lateJoin(*code), In(late, [&] { return GameText::Get("Room_Error_Full"); }));
    EXPECT_EQ(Flow(late).LastRoomStartFailure().Reason(), RoomStartFailureReason::RoomFull);
}

}  // namespace
}  // namespace hs
