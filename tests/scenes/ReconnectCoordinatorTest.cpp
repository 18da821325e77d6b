/*
 * Tests how a client gets back into its room after a lost link, an app restart or a pause, and
 * what it shows when it can't. The phones are simulated and share a local cloud; a test usually
 * puts a host and a client in one room, causes a fault, runs the simulated clock and then checks
 * state, overlay, toasts, log lines, stored record and the client's object id. Tests that need
 * special cloud settings or several fresh rooms build a ReconnectPhones of their own. They must
 * then use its members, because the fixture's Wait, Pause and State act on the inherited one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/engine/Input.h"
#include "rooms/ReconnectRecord.h"
#include "tests/scenes/ReconnectPhones.h"

namespace hs {
namespace {

using S = RoomReconnectState;

// Being the phones as well as the gtest fixture, it gives each test its own clock, cloud and
// identities, as gtest creates a new fixture object for each test.
class ReconnectCoordinatorTest : public ::testing::Test, public test::ReconnectPhones {
protected:
    FusionReconnectCoordinator& Coordinator(engine::World& world) { return *Flow(world).Reconnect(); }
    S State(engine::World& world) { return In(world, [&] { return Flow(world).ReconnectState(); }); }
    // The condition never becomes true, so RunUntil uses up the full time. Its false result is
    // expected and is dropped.
    void Wait(double seconds) { sim.RunUntil([] { return false; }, seconds); }
    // In hands on what the callback returns, so callbacks with nothing to report return a dummy 0,
    // here and in the tests below.
    void Pause(engine::World& world, bool paused) {
        In(world, [&] {
            world.SetApplicationPaused(paused);
            return 0;
        });
    }
    // Reads what has been written to the preferences, which can lag behind the record that the
    // coordinator holds in memory. The optional is empty when the text holds no usable record, so
    // callers that dereference it rely on one being stored.
    std::optional<ReconnectRecord> Stored(engine::World& world) {
        return ReconnectRecord::FromJson(StoredRecord(world)).record;
    }
    // Collects changes from this call on. The state at the time of the call is not put in the
    // list, so an empty list means that nothing changed since.
    void Track(engine::World& world) {
        (void)In(world, [&] {
            return Flow(world).ReconnectStateChanged.AddListener([this](S state) { states.push_back(state); });
        });
    }
    bool Seen(S state) const { return std::find(states.begin(), states.end(), state) != states.end(); }

    // A host and a client in one room; the client's World is `client`.
    void InARoom() {
        host = &AddPhone("Ava");
        client = &AddPhone("Ben");
        code = CreateRoom(*host);
        ASSERT_TRUE(Join(*client, code));
        objectBefore = MyObjectId(*client);
    }

    engine::World* host = nullptr;
    // Restart returns the World to use from then on, so tests assign its address here again.
    // `toasts` is keyed by this pointer too, and must be read with the new one after a restart.
    engine::World* client = nullptr;
    std::string code;
    // The network id of the client's own player object from before the fault. Finding the same id
    // afterwards proves that the client got its old character back and not a new one.
    std::optional<net::NetworkId> objectBefore;
    std::vector<S> states;
};

// --- The pure rules.

TEST_F(ReconnectCoordinatorTest, RoomUnavailableTexts) {
    struct Case {
        const char* text;
        bool unavailable;
    };
    // The match ignores upper and lower case and finds the phrase inside longer text, as "xx
    // gamedoesnotexist" shows. A closed room is not a vanished one, so "GameClosed" and "room
    // closed" give false, and so does blank text.
    const Case cases[] = {
        {"GameNotFound", true},       {"xx gamedoesnotexist", true}, {"NoGameFound", true},
        {"NoMatchFound", true},       {"The ROOM no longer exists.", true}, {"room does not exist", true},
        {"Room not found", true},     {"game not found", true},      {"GameClosed", false},
        {"", false},                  {"   ", false},                {"room closed", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FusionReconnectCoordinator::IsRoomUnavailableText(c.text), c.unavailable) << c.text;
    EXPECT_TRUE(FusionReconnectCoordinator::IsRoomUnavailable(net::ShutdownReason::GameNotFound));
    EXPECT_FALSE(FusionReconnectCoordinator::IsRoomUnavailable(net::ShutdownReason::GameClosed));
    // An exception is judged as well; this one carries a message of the kind accepted above.
    EXPECT_TRUE(FusionReconnectCoordinator::IsRoomUnavailable(
        std::make_exception_ptr(InvalidOperationException("The room no longer exists."))));
}

TEST_F(ReconnectCoordinatorTest, RetryDelaysAreZeroOneTwoFourThenEight) {
    std::vector<int> delays;
    // Attempts count from 0, and the first has no delay. The delay then doubles from 1 up to 8 and
    // stays there: attempt 3 waits 4 s, attempt 4 and those after it 8 s.
    for (int attempt = 0; attempt < 8; ++attempt) delays.push_back(FusionReconnectCoordinator::RetryDelaySeconds(attempt));
    EXPECT_EQ(delays, (std::vector<int>{0, 1, 2, 4, 8, 8, 8, 8}));
}

TEST_F(ReconnectCoordinatorTest, RejoinStartArguments) {
    ReconnectRecord record;
    record.SessionName = "ABC234";
    record.Region = "us";
    record.JoinMode = 1;
    record.ResumeId = "0123456789abcdef0123456789abcdef";
    record.PlayerUniqueId = 5;
    engine::World& phone = AddPhone("Ava", false);
    In(phone, [&] {
        net::StartGameArgs args =
            FusionReconnectCoordinator::CreateReconnectStartGameArgs(&record, {}, {1, 2}, 1);
        EXPECT_EQ(args.GameMode, net::GameMode::Client);
        EXPECT_EQ(args.SessionName, "ABC234");
        // A rejoin must not open a new room under the old name when the old one is gone.
        EXPECT_FALSE(args.EnableClientSessionCreation);
        EXPECT_TRUE(args.RelayOnly);
        EXPECT_EQ(args.CustomAppSettings.value_or(net::AppSettings{}).FixedRegion, "us");
        // A blank region counts as none, so no settings of its own are passed and no region is
        // fixed.
        record.Region = " ";
        EXPECT_FALSE(FusionReconnectCoordinator::CreateReconnectStartGameArgs(&record, {}, {}, 1).CustomAppSettings);
        record.PlayerUniqueId = 0;
        // The arguments should be refused with an exception, so ADD_FAILURE is reached only if the
        // call returns. The parameter name is compared to show that the id was refused and not
        // some other argument.
        try {
            FusionReconnectCoordinator::CreateReconnectStartGameArgs(&record, {}, {}, 1);
            ADD_FAILURE();
        } catch (const ArgumentOutOfRangeException& e) {
            EXPECT_EQ(e.ParamName(), "playerUniqueId");
        }
        try {
            FusionReconnectCoordinator::CreateReconnectStartGameArgs(nullptr, {}, {}, 1);
            ADD_FAILURE();
        } catch (const ArgumentNullException& e) {
            EXPECT_EQ(e.ParamName(), "record");
        }
        // The id in the record is still 0 here: building the request does not refuse it, unlike
        // building the start arguments. The stored join mode 1 comes out as Spectator.
        FusionRoomStartRequest request = FusionReconnectCoordinator::CreateReconnectStartRequest(record);
        EXPECT_EQ(request.GameMode, net::GameMode::Client);
        EXPECT_EQ(request.JoinMode, RoomJoinMode::Spectator);
        return 0;
    });
}

TEST_F(ReconnectCoordinatorTest, ATokenNeedsAPreparedRecord) {
    engine::World& phone = AddPhone("Ava");
    // Starts before any record is prepared. The token carries the record's resume id, so without a
    // record there is nothing to put in it.
    In(phone, [&] {
        try {
            Coordinator(phone).CreateConnectionToken(RoomJoinMode::Player);
            ADD_FAILURE();
        } catch (const InvalidOperationException& e) {
            EXPECT_EQ(e.Message(), "A reconnect record must be prepared before creating a connection token.");
        }
        Coordinator(phone).PrepareRecord("ABC234", RoomJoinMode::Player, false);
        // The caller's join mode, the record's resume id.
        std::vector<std::uint8_t> token = Coordinator(phone).CreateConnectionToken(RoomJoinMode::Spectator);
        // Decoding the token shows what the other side would read from it. The record was prepared
        // for Player and the token asked for as Spectator, so the two sources cannot be confused.
        ReconnectTokenData data;
        EXPECT_TRUE(ReconnectTokenCodec::TryDecode(std::span<const std::uint8_t>(token), data));
        EXPECT_EQ(data.JoinMode(), RoomJoinMode::Spectator);
        EXPECT_EQ(data.ResumeId(), Coordinator(phone).ActiveRecord()->ResumeId);
        return 0;
    });
}

// --- The restart check, with what the previous run left in the preferences.

TEST_F(ReconnectCoordinatorTest, RestartCheck) {
    struct Case {
        const char* name;
        std::int64_t ageSeconds;
        bool wasHost;
        bool inProgress;
        bool coldStart;
    };
    // A cold start needs a client's record, marked as in progress and recent enough. 60 s is
    // accepted and 100 s is not, so the limit lies between them. The last two cases are as recent
    // as the first and fail on one flag each.
    const Case cases[] = {
        {"client in progress, 60 s old", 60, false, true, true},
        {"client in progress, 100 s old", 100, false, true, false},
        {"host record", 60, true, true, false},
        {"client not in progress", 60, false, false, false},
    };
    for (const Case& c : cases) {
        // The address difference is the index of the case, which gives the phones the names P0 to
        // P3 and keeps them apart in the one simulation.
        const std::string name = std::string("P") + std::to_string(&c - cases);
        // The callback plants the record in the phone's preferences, to be found when the app
        // starts as if an earlier run had written it.
        engine::World& phone = AddPhone(name, false, [&](engine::World& world) {
            ReconnectRecord record;
            record.Version = 2;
            record.SessionName = "GONE42";
            record.ResumeId = "0123456789abcdef0123456789abcdef";
            record.PlayerUniqueId = 7;
            // The age is taken off the simulated clock of that world, since the check compares
            // against that time and not the real one.
            record.LastConnectedUnixSeconds = world.clock().UtcUnixSeconds() - c.ageSeconds;
            record.WasHost = c.wasHost;
            record.ClientReconnectInProgress = c.inProgress;
            world.playerPrefs().SetString(ReconnectRecordStore::PlayerPrefsKey, record.ToJson());
        });
        Wait(0.2);
        // The log line is the evidence: it must appear once when the cold start begins and not at
        // all otherwise.
        EXPECT_EQ(TimesOf(phone, "[FusionRoomFlow] Starting cold-start reconnect. Reason=Application restart").size(),
                  c.coldStart ? 1u : 0u)
            << c.name;
        if (!c.coldStart) {
            EXPECT_EQ(StoredRecord(phone), "") << c.name;
        }
    }
}

// --- The cold start.

TEST_F(ReconnectCoordinatorTest, ColdStartRetriesOnTheScheduleUntilTheDeadline) {
    InARoom();
    // The token request fails each time, so the attempts end at authentication and their log times
    // show the schedule without any joining in between.
    identities.at("Ben")->SetBehaviour(mobile::IdentityOperation::GetToken, mobile::IdentityBehaviour::Fail);
    client = &Restart(*client);
    ASSERT_TRUE(sim.RunUntil([&] { return InMainMenu(*client) && !toasts[client].empty(); }, 100, 1.0 / 30));
    std::vector<double> attempts = TimesOf(*client, "[FusionRoomFlow] Reconnect authentication attempt");
    ASSERT_GE(attempts.size(), 8u);
    // These are the gaps between attempts. The delay of 0 belongs to the first attempt and leaves
    // no gap, so the list begins with 1. Counted from the first attempt, the others fall at about
    // 1, 3, 7, 15, 23, 31 and 39 s. Seven gaps need eight attempts, which the check above makes
    // sure of.
    const double expected[] = {1, 2, 4, 8, 8, 8, 8};
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_NEAR(attempts[i + 1] - attempts[i], expected[i], 0.1) << "before attempt " << i + 2;
    // Comparing the whole list also proves that the failed attempts in between raised no messages
    // of their own.
    EXPECT_EQ(toasts[client], std::vector<std::string>{Text(*client, "Loading_ConnectionLost")});
    EXPECT_EQ(StoredRecord(*client), "");
}

TEST_F(ReconnectCoordinatorTest, TheMainMenuIsNotMadeReadyOnTheRunnerAColdStartOwns) {
    InARoom();
    // With the token failing, the cold start stays in its retries and is still running when the
    // menu asks for the runner.
    identities.at("Ben")->SetBehaviour(mobile::IdentityOperation::GetToken, mobile::IdentityBehaviour::Fail);
    client = &Restart(*client);
    ASSERT_TRUE(sim.RunUntil([&] { return Coordinator(*client).IsColdStartRunning(); }, 2));
    // The menu's request has to come back false and leave the cold start running. Had it taken
    // over the runner, the check below would find the cold start ended.
    EXPECT_FALSE(Await(*client, In(*client, [&] { return Flow(*client).EnsureMainMenuNetworkReady(); })));
    EXPECT_TRUE(Coordinator(*client).IsColdStartRunning());
}

TEST_F(ReconnectCoordinatorTest, ColdStartIntoAVanishedRoomEndsWithTheHostLeftText) {
    InARoom();
    // The client is paused before the host leaves, so the room ends while it is away, and the
    // restart then looks for a room that no longer exists.
    Pause(*client, true);
    In(*host, [&] { return Flow(*host).ReturnToMainMenuWithLoading(0); });
    ASSERT_TRUE(sim.RunUntil([&] { return InMainMenu(*host); }, 5));
    client = &Restart(*client);
    ASSERT_TRUE(sim.RunUntil([&] { return InMainMenu(*client) && !toasts[client].empty(); }, 10));
    EXPECT_EQ(toasts[client], std::vector<std::string>{Text(*client, "Gameplay_HostLeft")});
    // An unavailable room ends the recovery at once. Further attempts on the retry schedule could
    // not bring it back.
    EXPECT_EQ(TimesOf(*client, "[FusionRoomFlow] Reconnect stopped because the room is unavailable.").size(), 1u);
}

TEST_F(ReconnectCoordinatorTest, AnAuthenticationRefusalMakesTheNextAttemptFetchAFreshToken) {
    InARoom();
    // Set before the restart so that it meets the first rejoin. It refuses one start, and the
    // second attempt can go through.
    cloud.cloud().RefuseNextStart(net::ShutdownReason::InvalidAuthentication);
    client = &Restart(*client);
    // Taken after the restart and before time runs on, so the difference below counts the requests
    // of the two attempts and not those of the earlier join.
    const int tokensBefore = identities.at("Ben")->CallCount(mobile::IdentityOperation::GetToken);
    ASSERT_TRUE(sim.RunUntil([&] { return InRoom(*client) && !OverlayVisible(*client); }, 10));
    EXPECT_EQ(MyObjectId(*client), objectBefore);
    // The first attempt's token, then a forced fresh one for the second.
    EXPECT_EQ(identities.at("Ben")->CallCount(mobile::IdentityOperation::GetToken) - tokensBefore, 2);
}

TEST_F(ReconnectCoordinatorTest, AStartWithoutALocalObjectEndsInTheMenu) {
    InARoom();
    // Holds back the commit for this user, so the start itself can succeed while the client's own
    // player object does not appear. Being in the session is not enough for a recovery; without
    // that object it must end in the menu.
    cloud.cloud().HoldIdentityCommit(UserIdOf("Ben"));
    client = &Restart(*client);
    ASSERT_TRUE(sim.RunUntil([&] { return InMainMenu(*client) && !toasts[client].empty(); }, 100, 1.0 / 30));
    EXPECT_EQ(toasts[client], std::vector<std::string>{Text(*client, "Loading_ConnectionLost")});
    EXPECT_EQ(StoredRecord(*client), "");
}

// A leave at each wait of the cold start ends it with no message, and the
// record the leave deleted stays deleted, also through a later pause.
TEST_F(ReconnectCoordinatorTest, ALeaveCancelsTheColdStartAtEachWait) {
    // The three places where the cold start can be waiting: between attempts, in the start call,
    // and for its own player object after the start.
    enum class At { Delay, Start, LocalObject };
    for (At at : {At::Delay, At::Start, At::LocalObject}) {
        SCOPED_TRACE(static_cast<int>(at));
        // Fresh phones for each round, so one round's faults and records do not reach the next.
        // The names below hide the fixture's members `host` and `client`.
        test::ReconnectPhones phones;
        engine::World& host = phones.AddPhone("Ava");
        engine::World* client = &phones.AddPhone("Ben");
        ASSERT_TRUE(phones.Join(*client, phones.CreateRoom(host)));
        if (at == At::Delay)
            phones.identities.at("Ben")->SetBehaviour(mobile::IdentityOperation::GetToken,
                                                      mobile::IdentityBehaviour::Fail);
        // Set after the join, so the first join is not slowed down and the start after the restart
        // stays pending long enough to be caught.
        if (at == At::Start) phones.cloud.cloud().Faults.LatencySeconds = 1;
        if (at == At::LocalObject) phones.cloud.cloud().HoldIdentityCommit(phones.UserIdOf("Ben"));
        client = &phones.Restart(*client);
        // Tells when the chosen wait has been reached. Start and LocalObject share the state
        // Rejoining; what tells them apart is that the runner is already in the session. For
        // Delay, the log of attempt 1 shows that the first try was made and the pause before the
        // next one follows.
        const auto waiting = [&] {
            FusionReconnectCoordinator& c = *phones.Flow(*client).Reconnect();
            switch (at) {
                case At::Delay:
                    return !phones.TimesOf(*client, "[FusionRoomFlow] Reconnect authentication attempt 1").empty();
                case At::Start: return c.State() == S::Rejoining;
                case At::LocalObject:
                    return c.State() == S::Rejoining && phones.In(*client, [&] {
                               return phones.Flow(*client).RunnerLifecycle()->IsInRoomSession();
                           });
            }
            return false;
        };
        ASSERT_TRUE(phones.sim.RunUntil(waiting, 10));
        phones.In(*client, [&] { return phones.Flow(*client).ReturnToMainMenuWithLoading(0.25f); });
        ASSERT_TRUE(phones.sim.RunUntil([&] { return phones.InMainMenu(*client); }, 10));
        // Longer than the longest retry delay of 8 s, so an attempt that was still scheduled would
        // come up before the checks.
        phones.sim.RunUntil([] { return false; }, 12);
        phones.In(*client, [&] {
            // A pause writes the record held in memory to the preferences. If the leave had
            // cleared only the stored copy, this would bring it back.
            client->SetApplicationPaused(true);
            return 0;
        });
        EXPECT_FALSE(phones.Flow(*client).Reconnect()->IsColdStartRunning());
        EXPECT_TRUE(phones.toasts[client].empty());
        EXPECT_EQ(phones.StoredRecord(*client), "");
        EXPECT_TRUE(phones.InMainMenu(*client));
    }
}

// --- Quick rejoin.

TEST_F(ReconnectCoordinatorTest, AQuickRejoinThatNeverCompletesFailsAtItsWatchdog) {
    net::LocalCloudSettings settings;
    // Keeps the cloud from giving up on the dropped client first, so that the coordinator's own
    // time limit has to end the rejoin.
    settings.PeerTimeoutSeconds = 1000;
    test::ReconnectPhones phones(settings);
    engine::World& host = phones.AddPhone("Ava");
    engine::World& client = phones.AddPhone("Ben");
    ASSERT_TRUE(phones.Join(client, phones.CreateRoom(host)));
    phones.cloud.cloud().DropConnection(phones.CloudPeerOf(client));
    ASSERT_TRUE(phones.sim.RunUntil([&] { return phones.Flow(client).ReconnectState() == S::QuickReconnecting; }, 2));
    // RunUntil returns false when its time is up, so this says that the state did not change for
    // 89 s. Together with the 3 s below, the watchdog has to fire and the menu appear between 89
    // and 92 s.
    EXPECT_FALSE(phones.sim.RunUntil([&] { return phones.Flow(client).ReconnectState() != S::QuickReconnecting; }, 89,
                                     1.0 / 30));
    ASSERT_TRUE(phones.sim.RunUntil([&] { return phones.InMainMenu(client); }, 3));
    EXPECT_EQ(phones.toasts[&client], std::vector<std::string>{phones.Text(client, "Loading_ConnectionLost")});
    EXPECT_EQ(phones.StoredRecord(client), "");
}

TEST_F(ReconnectCoordinatorTest, TerminalHostSignalsEndAQuickRejoinWithTheHostLeftText) {
    // One round for a host migration and one for the message that the host left. Both mean that
    // there is no room to come back to.
    for (bool migration : {false, true}) {
        SCOPED_TRACE(migration);
        test::ReconnectPhones phones;
        engine::World& host = phones.AddPhone("Ava");
        engine::World& client = phones.AddPhone("Ben");
        ASSERT_TRUE(phones.Join(client, phones.CreateRoom(host)));
        phones.cloud.cloud().DropConnection(phones.CloudPeerOf(client));
        ASSERT_TRUE(phones.sim.RunUntil([&] { return phones.Flow(client).ReconnectState() == S::QuickReconnecting; }, 2));
        // The signals are handed straight to the flow while the host stays in its room, so the
        // signal alone has to end the rejoin. The runner must still exist at this point, as the
        // migration call dereferences it.
        phones.In(client, [&] {
            FusionRoomFlow& flow = phones.Flow(client);
            if (migration) flow.OnHostMigration(*flow.Runner(), net::HostMigrationToken{});
            else flow.HandleHostLeftRoomMessage("test");
            return 0;
        });
        ASSERT_TRUE(phones.sim.RunUntil([&] { return phones.InMainMenu(client); }, 5));
        EXPECT_EQ(phones.toasts[&client], std::vector<std::string>{phones.Text(client, "Gameplay_HostLeft")});
    }
}

TEST_F(ReconnectCoordinatorTest, ARoomThatEndsAsNotFoundDuringAQuickRejoinGivesAClientTheHostLeftText) {
    InARoom();
    In(*client, [&] {
        // The loss is reported by hand and the cloud link stays up, so the reason given when the
        // session is closed can still reach the client.
        Coordinator(*client).HandleClientConnectionLoss(Flow(*client).Runner(), net::ShutdownReason::ConnectionTimeout,
                                                        true);
        return 0;
    });
    // Checked without running the clock: the call above has to change the state before it returns.
    ASSERT_EQ(State(*client), S::QuickReconnecting);
    cloud.cloud().CloseSession(code, net::ShutdownReason::GameNotFound);
    ASSERT_TRUE(sim.RunUntil([&] { return InMainMenu(*client); }, 5));
    EXPECT_EQ(toasts[client], std::vector<std::string>{Text(*client, "Gameplay_HostLeft")});
}

TEST_F(ReconnectCoordinatorTest, AfterALeaveBeginsEveryClosureIsIgnored) {
    InARoom();
    In(*client, [&] {
        // Announces the leave without carrying it out. The client is still in the room when its
        // link drops, so it is the announcement that has to keep the recovery from starting.
        Coordinator(*client).PrepareIntentionalLeave();
        return 0;
    });
    cloud.cloud().DropConnection(CloudPeerOf(*client));
    Wait(1);
    EXPECT_EQ(State(*client), S::Connected);
    EXPECT_FALSE(OverlayVisible(*client));
}

TEST_F(ReconnectCoordinatorTest, ALostLobbyConnectionInTheMenuEndsTheRunnerSilently) {
    engine::World& phone = AddPhone("Ava");
    cloud.cloud().DropConnection(CloudPeerOf(phone));
    // The service first tries to get the link back by itself.
    ASSERT_TRUE(sim.RunUntil([&] { return In(phone, [&] { return Flow(phone).Runner() == nullptr; }); }, 12));
    // Connected is also the state when there is nothing to recover, so it is expected here even
    // though the runner is gone.
    EXPECT_EQ(State(phone), S::Connected);
    EXPECT_TRUE(toasts[&phone].empty());
    EXPECT_FALSE(OverlayVisible(phone));
}

// --- App interruptions.

// Shorter than the cloud's quiet time-out, so the link is still there.
TEST_F(ReconnectCoordinatorTest, AShortPauseWithTheLinkIntactIsSettledSilently) {
    InARoom();
    // Added after the join, so the list holds what the pause and the return cause and nothing from
    // getting into the room.
    Track(*client);
    Pause(*client, true);
    // The flag is written as soon as the pause begins. If the app is ended while away, the next
    // start can then tell that a client was in the middle of a room.
    EXPECT_TRUE(Stored(*client)->ClientReconnectInProgress);
    Wait(5);
    Pause(*client, false);
    // Just past the settle window, which the next test places between 2.5 and 3.1 s after the
    // return.
    Wait(3.5);
    EXPECT_EQ(State(*client), S::Connected);
    EXPECT_FALSE(Stored(*client)->ClientReconnectInProgress);
    EXPECT_FALSE(OverlayVisible(*client));
    EXPECT_TRUE(toasts[client].empty());
    // No change was reported at all, so the coordinator did not pass through another state and
    // back either.
    EXPECT_TRUE(states.empty());
}

TEST_F(ReconnectCoordinatorTest, SettleOutcomes) {
    enum class Runner { ConnectedInSession, DisconnectedInSession, ClientShutDown, HostShutDown };
    for (Runner situation :
         {Runner::ConnectedInSession, Runner::DisconnectedInSession, Runner::ClientShutDown, Runner::HostShutDown}) {
        SCOPED_TRACE(static_cast<int>(situation));
        test::ReconnectPhones phones;
        engine::World& host = phones.AddPhone("Ava");
        engine::World& client = phones.AddPhone("Ben");
        ASSERT_TRUE(phones.Join(client, phones.CreateRoom(host)));
        const auto before = phones.MyObjectId(client);
        // The phone that gets interrupted: the host in the last round, otherwise the client.
        engine::World& away = situation == Runner::HostShutDown ? host : client;
        bool overlaySeen = false;
        // Looks after each simulation step and keeps a true value, so an overlay shown for a
        // moment is caught even if it is gone by the time of the checks.
        phones.sim.AddAfterStepHook([&] { overlaySeen = overlaySeen || phones.OverlayVisible(away); });
        phones.In(away, [&] {
            away.SetApplicationPaused(true);
            return 0;
        });
        const int peer = phones.CloudPeerOf(away);
        if (situation != Runner::ConnectedInSession) phones.cloud.cloud().DropConnection(peer);
        // Past the cloud's 10 s when the runner is to be shut down.
        phones.sim.RunUntil([] { return false; }, situation == Runner::DisconnectedInSession ? 4 : 12);
        phones.In(away, [&] {
            away.SetApplicationPaused(false);
            return 0;
        });
        // Inside the settle window nothing is decided.
        phones.sim.RunUntil([] { return false; }, 2.5);
        EXPECT_EQ(phones.Flow(away).ReconnectState(), S::Connected);
        // Brings the time since the return to 3.1 s, by which the decision must have been made.
        phones.sim.RunUntil([] { return false; }, 0.6);
        switch (situation) {
            case Runner::ConnectedInSession: EXPECT_EQ(phones.Flow(away).ReconnectState(), S::Connected); break;
            case Runner::DisconnectedInSession:
                EXPECT_EQ(phones.Flow(away).ReconnectState(), S::QuickReconnecting);
                // Gives the link back so that the rejoin can finish; the checks after the switch
                // need the client in its room again.
                phones.cloud.cloud().RestoreConnection(peer);
                break;
            case Runner::ClientShutDown:
                EXPECT_EQ(phones.TimesOf(away, "[FusionRoomFlow] Starting cold-start reconnect. Reason=Short "
                                               "application interruption ended with a shutdown runner.")
                              .size(),
                          1u);
                break;
            case Runner::HostShutDown: break;
        }
        // A host is not brought back into its room. It ends in the menu with the connection text,
        // so the rejoin checks below are skipped for it.
        if (situation == Runner::HostShutDown) {
            ASSERT_TRUE(phones.sim.RunUntil([&] { return phones.InMainMenu(away); }, 5));
            EXPECT_EQ(phones.toasts[&away], std::vector<std::string>{phones.Text(away, "Loading_ConnectionLost")});
            continue;
        }
        ASSERT_TRUE(phones.sim.RunUntil([&] { return phones.InRoom(away); }, 10));
        EXPECT_EQ(phones.MyObjectId(client), before);
        // Recovery after a short interruption stays hidden from the player, in contrast to the
        // long pause in the next test.
        EXPECT_FALSE(overlaySeen);
        EXPECT_TRUE(phones.toasts[&away].empty());
        EXPECT_FALSE(ReconnectRecord::FromJson(phones.StoredRecord(away)).record->ClientReconnectInProgress);
    }
}

// Away past the short limit, the room is looked at once on the return.
TEST_F(ReconnectCoordinatorTest, ALongPauseWithALostLinkRejoinsVisibly) {
    net::LocalCloudSettings settings;
    settings.PeerTimeoutSeconds = 1000;  // the link outlives the pause
    test::ReconnectPhones phones(settings);
    engine::World& host = phones.AddPhone("Ava");
    engine::World& client = phones.AddPhone("Ben");
    ASSERT_TRUE(phones.Join(client, phones.CreateRoom(host)));
    const auto before = phones.MyObjectId(client);
    phones.In(client, [&] {
        client.SetApplicationPaused(true);
        return 0;
    });
    // One second over 30 s. The link is cut only afterwards, right before the return, so the time
    // away and not the time without a link makes this a long interruption.
    phones.sim.RunUntil([] { return false; }, 31);
    const int peer = phones.CloudPeerOf(client);
    phones.cloud.cloud().DropConnection(peer);
    phones.In(client, [&] {
        client.SetApplicationPaused(false);
        return 0;
    });
    // Far less than the settle window of a short pause, so a decision by now shows that the window
    // was not used.
    phones.sim.RunUntil([] { return false; }, 0.1);
    EXPECT_EQ(phones.Flow(client).ReconnectState(), S::QuickReconnecting);
    EXPECT_TRUE(phones.OverlayVisible(client));
    phones.cloud.cloud().RestoreConnection(peer);
    ASSERT_TRUE(phones.sim.RunUntil([&] { return phones.InRoom(client) && !phones.OverlayVisible(client); }, 5));
    EXPECT_EQ(phones.MyObjectId(client), before);
}

// A phone away long enough for the cloud to drop it finds the room gone
// for it: the menu, with the text, while the host keeps its place.
TEST_F(ReconnectCoordinatorTest, ALongPauseThatTheCloudOutlastedEndsInTheMenu) {
    InARoom();
    Pause(*client, true);
    // Well past the cloud's 10 s limit, and with its default settings, unlike the test above.
    Wait(40);
    Pause(*client, false);
    ASSERT_TRUE(sim.RunUntil([&] { return InMainMenu(*client); }, 15));
    EXPECT_EQ(toasts[client], std::vector<std::string>{Text(*client, "Loading_ConnectionLost")});
    EXPECT_EQ(StoredRecord(*client), "");
}

TEST_F(ReconnectCoordinatorTest, TheHeartbeatRefreshesTheRecordInMemoryOnlyAndAPauseWritesIt) {
    InARoom();
    const std::string stored = StoredRecord(*client);
    const std::int64_t before = Coordinator(*client).ActiveRecord()->LastConnectedUnixSeconds;
    // The record in memory must have moved on by at least 20 s of these 21 s, while the text in
    // the preferences stays exactly the same. An app ended without a pause therefore leaves the
    // older time behind.
    Wait(21);
    EXPECT_GE(Coordinator(*client).ActiveRecord()->LastConnectedUnixSeconds, before + 20);
    EXPECT_EQ(StoredRecord(*client), stored);
    Pause(*client, true);
    // The pause writes the refreshed time, so the age judged at the next start is counted from the
    // interruption and not from the join.
    EXPECT_EQ(Stored(*client)->LastConnectedUnixSeconds, Coordinator(*client).ActiveRecord()->LastConnectedUnixSeconds);
    EXPECT_EQ(Stored(*client)->Region, "eu");
}

// One pause is reported once, whether it comes as a pause, a focus loss or both.
TEST_F(ReconnectCoordinatorTest, PauseAndFocusFoldIntoOnePauseAndOneResume) {
    engine::World& phone = AddPhone("Ava");
    // Pause and focus are two separate signals with one result: the window is open while the app
    // is paused or without focus, and closes when neither holds.
    auto windowActive = [&] { return In(phone, [&] { return Coordinator(phone).IsApplicationInterruptionWindowActive(); }); };
    const auto set = [&](auto&& f) {
        In(phone, [&] {
            f();
            return 0;
        });
    };
    set([&] { phone.SetApplicationPaused(true); });
    EXPECT_TRUE(windowActive());
    set([&] { phone.SetApplicationFocus(false); });
    set([&] { phone.SetApplicationFocus(true); });
    EXPECT_TRUE(windowActive());  // still paused
    set([&] { phone.SetApplicationPaused(false); });
    // Focus came back earlier, so the end of the pause is what closes the window.
    EXPECT_FALSE(windowActive());
    set([&] { phone.SetApplicationFocus(false); });
    // A loss of focus opens the window by itself, with no pause reported.
    EXPECT_TRUE(windowActive());
    set([&] { phone.SetApplicationFocus(true); });
    EXPECT_FALSE(windowActive());
}

TEST_F(ReconnectCoordinatorTest, DebugKeysPauseAndResumeInDevelopmentBuildsOnlyAndNeverWhileTyping) {
    engine::World& phone = AddPhone("Ava");
    auto windowActive = [&] { return In(phone, [&] { return Coordinator(phone).IsApplicationInterruptionWindowActive(); }); };
    // The key is held for one frame and released for another, so the next press of the same key
    // counts as a new one.
    auto press = [&](engine::KeyCode key) {
        phone.input().PressKey(key);
        sim.StepFrames(1);
        phone.input().ReleaseKey(key);
        sim.StepFrames(1);
    };
    // The same key is tried first with text input active and then without, so the difference can
    // come only from the typing.
    phone.input().SetTextInputActive(true);
    press(engine::KeyCode::O);
    EXPECT_FALSE(windowActive());
    phone.input().SetTextInputActive(false);
    press(engine::KeyCode::O);
#ifdef HS_DEVELOPMENT_BUILD
    // O acts as the pause and R as the return. In builds without the define O does nothing, as the
    // other branch checks.
    EXPECT_TRUE(windowActive());
    press(engine::KeyCode::R);
    EXPECT_FALSE(windowActive());
#else
    EXPECT_FALSE(windowActive());
#endif
}

TEST_F(ReconnectCoordinatorTest, FullscreenAdsWaitWhileARecoveryRuns) {
    InARoom();
    cloud.cloud().DropConnection(CloudPeerOf(*client));
    // The question about ads is asked while the rejoin is still under way, since the link is never
    // given back in this test.
    ASSERT_TRUE(sim.RunUntil([&] { return State(*client) == S::QuickReconnecting; }, 2));
    EXPECT_TRUE(In(*client, [&] { return Flow(*client).ShouldSuppressFullscreenAds(); }));
}

}  // namespace
}  // namespace hs
