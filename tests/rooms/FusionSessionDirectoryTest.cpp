/*
 * Checks how a session's properties and connection numbers turn into a room entry verdict, and how
 * a received session list turns into the list handed to listeners. The earlier tests call static
 * functions of the directory on sessions built in memory by the two helpers. The list tests drive
 * a directory object through update, publish and clear with a listener attached, and compare both
 * the events and the stored rooms. Unreadable, missing or negative values run through the cases,
 * because the results must stay usable when a room carries odd data.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "rooms/FusionSessionDirectory.h"

namespace hs {
namespace {

using net::SessionInfo;
using net::SessionProperties;
using net::SessionProperty;
using Reason = RoomEntryAvailabilityReason;
using D = FusionSessionDirectory;

// The connection numbers include spectators as well as players: a match with 8 players and 1
// spectator has 9 connections. Gameplay figures travel only in the properties. The region is fixed
// to "eu", which the expected log texts spell out. Visibility is not set here, yet the expected
// warning says Visible=True, so the default counts as visible.
SessionInfo Session(std::string name, int connections, int limit, SessionProperties properties, bool open = true) {
    SessionInfo::Data data;
    data.Name = std::move(name);
    data.Region = "eu";
    data.PlayerCount = connections;
    data.MaxPlayers = limit;
    data.IsOpen = open;
    data.Properties = std::move(properties);
    return SessionInfo::FromData(data);
}

// The state is a raw number, so a test can write it as it travels in the session. The expected
// warning text lists the four properties in this same order.
SessionProperties Props(int state, int gameplayMax, int players, int spectators) {
    return {{"GameState", state}, {"GameplayMaxPlayers", gameplayMax}, {"GameplayPlayerCount", players},
            {"SpectatorCount", spectators}};
}

// The ended state is decided before the open flag, and the open flag before the capacities. After
// that a lobby compares players with the gameplay limit, while a match in progress looks only at
// spectator seats, which are the connection limit minus the gameplay limit. The join mode is
// checked too, since a refusal still says which way in was tried.
TEST(FusionSessionDirectoryTest, EntryRulesInTheirOrder) {
    struct Case {
        // Kept as a number so that a row can hold a state outside the known ones, such as 5.
        int state;
        bool open;
        int connectionLimit, gameplayLimit, players, spectators;
        Reason reason;
        RoomJoinMode mode;
    };
    // In a lobby with limit 8, 7 players leave a slot and 8 do not; a count of -3 still lets a
    // player in, and a limit of 0 or -5 is full with nobody inside. In a match, 12 - 8 gives 4
    // spectator seats, so 3 spectators leave room and 4 or 40 do not, while 8 - 8 gives none and
    // disables spectating. The rows with INT_MIN and INT_MAX have a difference that does not fit
    // in an int, and the sign of the result must still be right.
    const std::vector<Case> cases = {
        {2, true, 12, 8, 0, 0, Reason::GameEnded, RoomJoinMode::Player},  // ended beats open
        {2, false, 12, 8, 0, 0, Reason::GameEnded, RoomJoinMode::Player},  // and closed
        {0, false, 12, 8, 0, 0, Reason::RoomClosed, RoomJoinMode::Player},
        {1, false, 12, 8, 0, 0, Reason::RoomClosed, RoomJoinMode::Player},
        {0, true, 12, 8, 7, 0, Reason::AvailableAsPlayer, RoomJoinMode::Player},
        {0, true, 12, 8, -3, 0, Reason::AvailableAsPlayer, RoomJoinMode::Player},
        {0, true, 12, 8, 8, 0, Reason::GameplaySlotsFull, RoomJoinMode::Player},
        {0, true, 12, 0, 0, 0, Reason::GameplaySlotsFull, RoomJoinMode::Player},
        {0, true, 12, -5, 0, 0, Reason::GameplaySlotsFull, RoomJoinMode::Player},
        {1, true, 8, 8, 8, 0, Reason::SpectatorsDisabled, RoomJoinMode::Spectator},
        {1, true, 12, 8, 8, 3, Reason::AvailableAsSpectator, RoomJoinMode::Spectator},
        {1, true, 12, 8, 8, 4, Reason::SpectatorSlotsFull, RoomJoinMode::Spectator},
        {1, true, 12, 8, 8, 40, Reason::SpectatorSlotsFull, RoomJoinMode::Spectator},
        {1, true, INT_MIN, INT_MAX, 0, 0, Reason::SpectatorsDisabled, RoomJoinMode::Spectator},  // no overflow
        {1, true, INT_MAX, INT_MIN, 0, 0, Reason::AvailableAsSpectator, RoomJoinMode::Spectator},
        {5, true, 12, 8, 0, 0, Reason::UnsupportedGameState, RoomJoinMode::Player},
    };
    for (const auto& c : cases) {
        auto a = D::EvaluateAvailability(static_cast<GameState>(c.state), c.open, c.connectionLimit, c.gameplayLimit,
                                         c.players, c.spectators);
        // The failure text shows the state and the two limits but not the head counts, so rows
        // that differ only in players or spectators print the same text; the compared reasons tell
        // them apart.
        EXPECT_EQ(a.Reason, c.reason) << c.state << " " << c.connectionLimit << " " << c.gameplayLimit;
        EXPECT_EQ(a.JoinMode, c.mode);
    }
    // Pins the text form, with booleans written as True and False. The same wording appears inside
    // the log lines expected further down, so changing it here changes those too.
    EXPECT_EQ(RoomEntryAvailability::Spectator().ToString(),
              "Reason=AvailableAsSpectator, JoinMode=Spectator, CanEnter=True");
    EXPECT_EQ((RoomEntryAvailability{Reason::RoomClosed, RoomJoinMode::Player}).ToString(),
              "Reason=RoomClosed, JoinMode=Player, CanEnter=False");
}

// Whole numbers, numeric text and booleans are readable. Text may have spaces around it and a
// leading sign, but a trailing letter makes it unreadable. Text beyond the 32-bit range fails
// instead of wrapping: 2147483647 is read, 2147483648 is not.
TEST(FusionSessionDirectoryTest, PropertyValuesAreReadLoosely) {
    struct Case {
        std::optional<SessionProperty> value;
        bool readable;
        int number;
    };
    const std::vector<Case> cases = {
        {SessionProperty(3), true, 3},
        {SessionProperty("3"), true, 3},
        {SessionProperty(" -12 "), true, -12},
        {SessionProperty("+7"), true, 7},
        {SessionProperty("x"), false, 0},
        {SessionProperty("3x"), false, 0},
        {SessionProperty(""), false, 0},
        {SessionProperty("2147483647"), true, INT_MAX},
        {SessionProperty("2147483648"), false, 0},
        {SessionProperty("-2147483649"), false, 0},
        {SessionProperty("99999999999999999999999"), false, 0},
        {SessionProperty(true), true, 1},
        {SessionProperty(false), true, 0},
        {std::nullopt, false, 0},
    };
    for (const auto& c : cases) {
        // Starts at -1 so that an unreadable value must actively write 0; a reader that left the
        // output alone would fail the second check.
        int out = -1;
        // An absent property reaches the reader as a null pointer, which must be reported as
        // unreadable.
        const SessionProperty* value = c.value ? &*c.value : nullptr;
        EXPECT_EQ(D::TryGetSessionInt(value, out), c.readable) << (c.value ? c.value->ToString() : "<none>");
        EXPECT_EQ(out, c.number);
    }
    // Zero is the value that separates the two range checks: the positive one refuses it and the
    // non-negative one takes it. -1 fails the non-negative check.
    int out = -1;
    SessionProperty zero(0);
    EXPECT_FALSE(D::TryGetPositiveInt(&zero, out));
    EXPECT_TRUE(D::TryGetNonNegativeInt(&zero, out));
    SessionProperty negative(-1);
    EXPECT_FALSE(D::TryGetNonNegativeInt(&negative, out));
}

// Names must match in exact case, so "gameinprogress" is not recognised. An unknown number falls
// back to Lobby here, whereas the rule table above, given 5 directly, answers
// UnsupportedGameState.
TEST(FusionSessionDirectoryTest, GameStateIsReadByNumberExactNameOrBoolean) {
    struct Case {
        SessionProperty value;
        GameState expected;
    };
    const std::vector<Case> cases = {
        {SessionProperty("GameInProgress"), GameState::GameInProgress},
        {SessionProperty("1"), GameState::GameInProgress},
        {SessionProperty(1), GameState::GameInProgress},
        {SessionProperty(true), GameState::GameInProgress},
        {SessionProperty(false), GameState::Lobby},
        {SessionProperty(2), GameState::GameEnded},
        {SessionProperty("GameEnded"), GameState::GameEnded},
        {SessionProperty("gameinprogress"), GameState::Lobby},
        {SessionProperty(5), GameState::Lobby},
        {SessionProperty("5"), GameState::Lobby},
        {SessionProperty(-1), GameState::Lobby},
    };
    for (const auto& c : cases) {
        auto session = Session("r", 1, 8, {{"GameState", c.value}});
        EXPECT_EQ(D::GetGameState(&session), c.expected) << c.value.ToString();
    }
    // A session without the property and no session at all give the same Lobby answer, so a caller
    // cannot tell them apart by the state.
    auto missing = Session("r", 1, 8, {});
    EXPECT_EQ(D::GetGameState(&missing), GameState::Lobby);
    EXPECT_EQ(D::GetGameState(nullptr), GameState::Lobby);
}

TEST(FusionSessionDirectoryTest, CountsFallBackToConnectionsAndAreCapped) {
    // With no properties the connection limit of 8 serves as the gameplay limit and the 3
    // connections count as players. That leaves 8 - 8 = 0 spectator seats, and since the state
    // defaults to Lobby and 3 is below 8, a player can enter.
    auto bare = Session("bare", 3, 8, {});
    EXPECT_EQ(D::GetGameplayMaxPlayers(&bare), 8);
    EXPECT_EQ(D::GetGameplayPlayerCount(&bare), 3);
    EXPECT_EQ(D::GetMaxSpectators(&bare), 0);
    EXPECT_EQ(D::GetSpectatorCount(&bare), 0);
    EXPECT_EQ(D::GetAvailability(&bare), RoomEntryAvailability::Player());

    // A gameplay limit of 8 out of 12 connections leaves 4 spectator seats. The published 11
    // players are cut to 8 and the 9 spectators to 4, so the match counts as full for spectators.
    auto capped = Session("capped", 12, 12, Props(1, 8, 11, 9));
    EXPECT_EQ(D::GetGameplayPlayerCount(&capped), 8);
    EXPECT_EQ(D::GetMaxSpectators(&capped), 4);
    EXPECT_EQ(D::GetSpectatorCount(&capped), 4);
    EXPECT_EQ(D::GetAvailability(&capped).Reason, Reason::SpectatorSlotsFull);

    // No count properties: spectators are the connections beyond the players.
    auto derived = Session("derived", 11, 12, {{"GameplayMaxPlayers", 8}, {"GameState", 1}});
    // The 11 connections are cut to 8 players and the remaining 3 count as spectators. With 12 - 8
    // = 4 seats one is still free, so the running match can be watched.
    EXPECT_EQ(D::GetGameplayPlayerCount(&derived), 8);
    EXPECT_EQ(D::GetSpectatorCount(&derived), 3);
    EXPECT_TRUE(D::IsSpectatable(&derived));

    // Unreadable limits fall back to the connection limit.
    auto odd = Session("odd", 2, 6, {{"GameplayMaxPlayers", "many"}, {"GameplayPlayerCount", -4}});
    // "many" is not a number and -4 is below zero, so the limit becomes the 6 allowed connections
    // and the player count the 2 present ones.
    EXPECT_EQ(D::GetGameplayMaxPlayers(&odd), 6);
    EXPECT_EQ(D::GetGameplayPlayerCount(&odd), 2);

    // A null session gets an answer from each of these calls: a reason of its own, zero counts and
    // a placeholder text.
    EXPECT_EQ(D::GetAvailability(nullptr), (RoomEntryAvailability{Reason::NullSession, RoomJoinMode::Player}));
    EXPECT_FALSE(D::CanEnter(nullptr));
    EXPECT_EQ(D::GetGameplayMaxPlayers(nullptr), 0);
    EXPECT_EQ(D::GetSpectatorCount(nullptr), 0);
    EXPECT_EQ(D::DescribeSession(nullptr), "Session=<null>.");
}

TEST(FusionSessionDirectoryTest, TheListShowsEnterableRoomsInTheOrderReceived) {
    LogCapture log;
    FusionSessionDirectory directory;
    // One inner list per event, so the number of events and the content and order of each can be
    // checked separately.
    std::vector<std::vector<std::string>> published;
    (void)directory.PublicRoomListUpdated.AddListener([&](std::vector<SessionInfo> rooms) {
        std::vector<std::string> names;
        for (const auto& room : rooms) names.push_back(room.Name());
        published.push_back(names);
    });

    // Four of the eight stay out: the lobby with 4 of 4 players, although it has free connections,
    // the ended game and the two closed rooms. The match without spectator seats stays in the list
    // and is reported by a warning instead.
    directory.HandleSessionListUpdated({
        Session("full lobby", 4, 8, Props(0, 4, 4, 0)),
        Session("zeta", 1, 12, Props(0, 8, 1, 0)),
        Session("no spectators", 8, 8, Props(1, 8, 8, 0)),
        Session("ended", 2, 12, Props(2, 8, 2, 0)),
        Session("closed lobby", 1, 12, Props(0, 8, 1, 0), false),
        Session("closed match", 9, 12, Props(1, 8, 8, 1), false),
        Session("alpha", 9, 12, Props(1, 8, 8, 1)),
        Session("bare", 3, 8, {}),
    });
    ASSERT_EQ(published.size(), 1u);
    // "zeta" before "alpha" shows that the received order is kept and nothing is sorted by name.
    EXPECT_EQ(published[0], (std::vector<std::string>{"zeta", "no spectators", "alpha", "bare"}));
    // The logged number counts the sessions received, not the four that were published.
    EXPECT_EQ(log.Count(LogLevel::Info, "Room list updated. Rooms found: 8"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "[FusionRoomFlow] Visible in-progress room is not spectatable. "
                                           "Session='no spectators', Region='eu', Open=True, Visible=True, "
                                           "Connections=8/8, State=GameInProgress, Gameplay=8/8, Spectators=0/0, "
                                           "Properties=[GameState=1, GameplayMaxPlayers=8, GameplayPlayerCount=8, "
                                           "SpectatorCount=0]. Availability=Reason=SpectatorsDisabled, "
                                           "JoinMode=Spectator, CanEnter=False."),
              1);
    // Of 12 - 8 = 4 spectator seats one is taken, hence 1/4 beside the 8/8 players.
    EXPECT_EQ(log.Count(LogLevel::Info, "Room: alpha | Region: eu | Connections: 9/12 | Gameplay Players: 8/8 | "
                                        "Spectators: 1/4 | State: GameInProgress | Open: True | "
                                        "Availability: Reason=AvailableAsSpectator"),
              1);

    // An empty update still raises the event, so listeners learn that the earlier rooms are gone;
    // the new list replaces the old one and is not merged with it.
    directory.HandleSessionListUpdated({});
    ASSERT_EQ(published.size(), 2u);
    EXPECT_TRUE(published[1].empty());
}

TEST(FusionSessionDirectoryTest, PublicationHandsOutCopiesAndClearIsSilent) {
    FusionSessionDirectory directory;
    directory.PublishCurrentRooms();  // nobody listens: nothing happens
    int calls = 0;
    (void)directory.PublicRoomListUpdated.AddListener([&](std::vector<SessionInfo> rooms) {
        ++calls;
        // Empties only the listener's own list. The later size check would fail if publishing
        // moved the stored rooms out instead of copying them.
        rooms.clear();
    });
    {
        LogCapture quiet;
        directory.HandleSessionListUpdated({Session("a", 1, 8, {}), Session("b", 1, 8, {})});
    }
    EXPECT_EQ(directory.AvailableRooms().size(), 2u);
    directory.PublishCurrentRooms();
    // One call came from the update and one from the explicit publish, which repeats the stored
    // rooms without using them up.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(directory.AvailableRooms().size(), 2u);
    // Clearing raises no event, so the call count stays at 2 and a listener keeps what it was last
    // given.
    directory.Clear();
    EXPECT_TRUE(directory.AvailableRooms().empty());
    EXPECT_EQ(calls, 2);
}

// Negative inputs are written as 0, so -2 gives a limit of 0. A new room starts with zero players
// and zero spectators.
TEST(FusionSessionDirectoryTest, PropertyBuildersFloorAtZero) {
    EXPECT_EQ(D::CreateRoomProperties(GameState::Lobby, 6), Props(0, 6, 0, 0));
    EXPECT_EQ(D::CreateRoomProperties(GameState::Lobby, -2), Props(0, 0, 0, 0));
    auto properties = D::CreateGameStateProperties(GameState::GameEnded);
    EXPECT_EQ(properties, (SessionProperties{{"GameState", 2}}));
    // Occupancy is added to the existing set in place and leaves the state entry alone: -1 players
    // become 0, 3 spectators stay 3.
    D::AddOccupancyProperties(properties, -1, 3);
    EXPECT_EQ(properties, (SessionProperties{{"GameState", 2}, {"GameplayPlayerCount", 0}, {"SpectatorCount", 3}}));
}

}  // namespace
}  // namespace hs
