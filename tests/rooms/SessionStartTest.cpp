/*
 * Runs room creation and joining from the request values up to two simulated phones on a shared
 * cloud. The first tests check the pure helpers that build keys, codes and start arguments. The
 * later ones call CreateRoomRoutine or StartClientSession inside a phone's world, step the
 * simulation until the task ends, and then read what the start left behind: overlay texts,
 * metadata, failure, reset count and saved record. GameText and the engine calls depend on the
 * current world, so work for a phone is wrapped in a WorldScope.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/AppsFlyerBootstrap.h"
#include "foundation/GameText.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/mobile/AttributionServiceHeadless.h"
#include "platform/net/NetworkCloud.h"
#include "platform/tasks/TaskCompletionSource.h"
#include "platform/ui/Label.h"
#include "rooms/FusionSessionDirectory.h"
#include "rooms/FusionSessionStart.h"
#include "rooms/LoadingCanvasHandler.h"
#include "tests/rooms/FakeRoomFlowHost.h"
#include "tests/rooms/RoomFlowTestObjects.h"

namespace hs {
namespace {

using Start = FusionSessionStart;

// The limits are 2 and 16. For 40 the key stays "Host|False|40|Den", while the request and the
// session property say 16 and the session takes 16 + 4 = 20 players.
TEST(SessionStartArgsTest, TheGameplayMaximumIsClampedWhileTheKeyKeepsWhatWasPassed) {
    struct Case {
        int passed;
        int clamped;
    };
    for (const Case& c : {Case{0, 2}, Case{1, 2}, Case{2, 2}, Case{16, 16}, Case{40, 16}}) {
        int max = Start::ClampGameplayMaxPlayers(c.passed);
        EXPECT_EQ(max, c.clamped) << c.passed;
        EXPECT_EQ(Start::HostRequestKey(false, c.passed, "Den"), "Host|False|" + std::to_string(c.passed) + "|Den");
        EXPECT_EQ(Start::HostRequest("X", max, false).GameplayMaxPlayers, c.clamped);
        net::StartGameArgs args = Start::HostStartArgs("X", max, false, 4, 1, {}, {});
        EXPECT_EQ(args.SessionProperties.at("GameplayMaxPlayers").AsInt(), c.clamped);
        EXPECT_EQ(args.PlayerCount, c.clamped + 4);
    }
    EXPECT_EQ(Start::TotalCapacity(16, 4), 20);
    EXPECT_EQ(Start::TotalCapacity(2, 0), 2);
    // A negative extra count adds nothing, so 2 and -3 give 2. The total is also at least 1, as 0
    // and -3 show.
    EXPECT_EQ(Start::TotalCapacity(2, -3), 2);
    EXPECT_EQ(Start::TotalCapacity(0, -3), 1);
}

TEST(SessionStartArgsTest, HostAndClientArgumentsDifferAsARoomStartNeeds) {
    std::vector<std::uint8_t> token = ReconnectTokenCodec::Encode(RoomJoinMode::Spectator, ReconnectTokenCodec::CreateResumeId());
    net::StartGameArgs host = Start::HostStartArgs("Den", 8, true, 4, 1, {}, token);
    EXPECT_EQ(host.GameMode, net::GameMode::Host);
    EXPECT_TRUE(host.IsOpen);
    EXPECT_TRUE(host.IsVisible);
    // Off for the host and the client alike. For a client this is what makes joining a missing
    // room fail instead of opening a new one.
    EXPECT_FALSE(host.EnableClientSessionCreation);
    EXPECT_EQ(host.SessionProperties,
              FusionSessionDirectory::CreateRoomProperties(GameState::Lobby, 8));
    // The count starts at 0 because no gameplay player has joined when the arguments are built.
    EXPECT_EQ(host.SessionProperties.at("GameplayPlayerCount").AsInt(), 0);
    ASSERT_TRUE(host.Scene.has_value());
    EXPECT_EQ(host.Scene->BuildIndex, 1);
    // Visibility follows the public flag, so a private room stays unlisted and has to be reached
    // by its code.
    EXPECT_FALSE(Start::HostStartArgs("AB3D9X", 8, false, 4, 1, {}, token).IsVisible);

    net::StartGameArgs client = Start::ClientStartArgs("AB3D9X", 1, {}, token);
    EXPECT_EQ(client.GameMode, net::GameMode::Client);
    // Capacity and properties belong to the host. A client leaves them unset.
    EXPECT_FALSE(client.PlayerCount.has_value());
    EXPECT_FALSE(client.EnableClientSessionCreation);
    EXPECT_TRUE(client.SessionProperties.empty());
    EXPECT_EQ(client.ConnectionToken, token);

    FusionRoomStartRequest request = Start::ClientRequest("AB3D9X", RoomJoinMode::Spectator);
    EXPECT_EQ(request.GameMode, net::GameMode::Client);
    EXPECT_EQ(request.JoinMode, RoomJoinMode::Spectator);
    // A client does not choose the maximum, so its request carries 0 instead of a clamped value.
    EXPECT_EQ(request.GameplayMaxPlayers, 0);
    EXPECT_FALSE(request.IsPublic);
}

TEST(SessionStartArgsTest, RoomCodesAreSixSymbolsOfTheUnambiguousAlphabet) {
    std::set<std::string> codes;
    for (int i = 0; i < 200; ++i) {
        std::string code = Start::CreateRoomCode();
        ASSERT_EQ(code.size(), 6u);
        // Checked against the alphabet constant itself, so the test still holds if the set of
        // symbols changes.
        for (char c : code) EXPECT_NE(Start::RoomCodeAlphabet.find(c), std::string_view::npos) << code;
        codes.insert(code);
    }
    // The codes are random, so a rare repeat is allowed. A generator that is stuck or runs in a
    // short cycle would still fail.
    EXPECT_GT(codes.size(), 190u);

    // Spaces around the code are removed and letters raised, because session names are compared as
    // exact text.
    std::string typed = Start::NormalizeRoomCode("  ab3d9x ");
    EXPECT_EQ(typed, "AB3D9X");
    EXPECT_EQ(Start::ClientRequestKey(RoomJoinMode::Player, typed), "Client|Player|AB3D9X");
    // The key keeps the case of "Den". Normalising a typed code is therefore the caller's task,
    // and a public room name must not go through it.
    EXPECT_EQ(Start::ClientRequestKey(RoomJoinMode::Spectator, "Den"), "Client|Spectator|Den");
}

// Lets every join in.
struct Admit final : net::INetworkRunnerCallbacks {
    void OnConnectRequest(net::NetworkRunner&, net::NetworkConnectRequest& request,
                          std::span<const std::uint8_t>) override {
        request.Accept();
    }
};

// One phone: the room flow's object with its overlay, and the starts wired
// to a real runner life cycle on the shared cloud.
struct Phone {
    // Everything here is built with the phone's own world current, as the text table, scenes and
    // services belong to that world. The object is wired to itself through captured pointers and
    // references, so it must stay where it was constructed.
    Phone(net::testing::SimCloud& cloud, const std::string& name) : world(cloud.AddWorld(name)) {
        engine::WorldScope scope(world);
        test::LoadRuntimeText(world);
        world.RegisterScene("MainMenu", 0, [](engine::Scene&) {});
        world.RegisterScene("Lobby", 1, [](engine::Scene&) {});
        world.LoadScene("MainMenu");
        // Only the helper struct is local. The objects it points to belong to the world and are
        // marked to survive scene loads, so the copied pointers stay valid when the lobby is
        // loaded.
        test::FlowObjects objects(world);
        owner = objects.owner;
        overlay = objects.overlay;
        label = objects.label;
        // Records each change of the overlay text in order, which lets tests compare the whole
        // sequence and not just the last text.
        label->onTextChanged.AddListener([this](std::string text) { shown.push_back(std::move(text)); });
        attribution = std::make_shared<mobile::AttributionServiceHeadless>();
        // Installed before the bootstrap is initialised, so that events reach the headless service
        // whose list the tests read.
        mobile::AttributionService::Install(world, attribution);
        AppsFlyerBootstrap::Configure({"Ab12Cd34Ef56Gh78Ij90Kl", "1234567890"});
        AppsFlyerBootstrap::Initialize();
        AppsFlyerBootstrap::StartAfterPrivacyConsent(true);

        // The callback reads authError when values are requested, so a test can set or clear the
        // error between two starts on the same phone. The error comes back as a faulted task and
        // is not thrown from the callback.
        lifecycle = FusionRunnerLifecycle::Create(&admit, {}, {}, [this](bool) {
            if (authError) return tasks::FromException<net::AuthenticationValues>(authError);
            return tasks::FromResult(net::AuthenticationValues{});
        });
        presentation = std::make_unique<FusionRoomPresentation>(owner, overlay, nullptr, nullptr);
        // The starts reach the life cycle and the overlay through this fake host, so it is filled
        // in before they are built.
        flow.lifecycle = lifecycle;
        flow.presentation = presentation.get();
        starts = std::make_unique<FusionSessionStart>(*owner, flow);
    }
    // Shuts the runner down while the callbacks, the overlay and the world still exist. One test
    // has already disposed the life cycle by then, so Dispose must accept a second call.
    ~Phone() {
        engine::WorldScope scope(world);
        lifecycle->Dispose();
    }

    std::string Text() const { return label->text(); }
    // Each text the overlay showed, as keys.
    std::vector<std::string> Shown(std::initializer_list<const char*> keys) const {
        // The expected texts are looked up in this phone's world, where its string table was
        // loaded.
        engine::WorldScope scope(world);
        std::vector<std::string> texts;
        for (const char* key : keys) texts.push_back(GameText::Get(key));
        return texts;
    }
    bool Visible() const { return overlay->gameObject()->activeInHierarchy(); }

    engine::World& world;
    LogCapture log{world.logger()};
    std::shared_ptr<mobile::AttributionServiceHeadless> attribution;
    Admit admit;
    test::FlowOwner* owner = nullptr;
    LoadingCanvasHandler* overlay = nullptr;
    ui::Label* label = nullptr;
    std::exception_ptr authError;
    std::shared_ptr<FusionRunnerLifecycle> lifecycle;
    std::unique_ptr<FusionRoomPresentation> presentation;
    test::FakeRoomFlowHost flow;
    // This and the next three references bind to fields of flow, which must therefore be declared
    // above them. They give tests a short way to what the starts wrote.
    FusionRoomMetadata& metadata = flow.metadata;
    RoomStartFailureSnapshot& failure = flow.failure;
    int& resets = flow.resets;
    std::string& record = flow.record;
    // Declared after flow and presentation, so it is destroyed before the objects it works with.
    std::unique_ptr<FusionSessionStart> starts;
    std::vector<std::string> shown;
};

class SessionStartTest : public ::testing::Test {
protected:
    // Steps the simulation until the task is done, within a limit of 10.0, and reads the result in
    // the phone's world. A timeout is recorded as a failure but does not stop the test.
    template <class T>
    T Await(Phone& phone, tasks::Task<T> task) {
        EXPECT_TRUE(sim.RunUntil([&] { return task.IsCompleted(); }, 10.0));
        engine::WorldScope scope(phone.world);
        return task.Result();
    }
    // Makes the phone's world current for the call only. A task started inside goes on later, when
    // the simulation is stepped.
    template <class F>
    auto In(Phone& phone, F&& f) {
        engine::WorldScope scope(phone.world);
        return f();
    }
    static std::string Key(Phone& phone, const char* key) {
        engine::WorldScope scope(phone.world);
        return GameText::Get(key);
    }

    // The order matters: the cloud needs the simulation and the phones need the cloud. Destruction
    // runs in reverse, so the phones can still leave the cloud properly.
    engine::testing::Sim sim;
    net::testing::SimCloud cloud{sim};
    Phone host{cloud, "host"};
    Phone client{cloud, "client"};
};

TEST_F(SessionStartTest, APrivateRoomIsNamedByItsCodeAndJoinedByTheTypedCode) {
    // The result has three forms: a code for a private room, an empty string for a public one and
    // no value after a failure.
    std::optional<std::string> code =
        Await(host, In(host, [&] { return host.starts->CreateRoomRoutine("Den", 40, false); }));
    EXPECT_EQ(host.shown, host.Shown({"Loading_CreatingRoom", "Loading_ConnectingServer",
                                      "Loading_RoomCreatedLoadingLobby"}));
    ASSERT_TRUE(code.has_value());
    ASSERT_EQ(code->size(), 6u);
    // The code is the session's name on the cloud, while the typed name "Den" is kept only in the
    // metadata.
    EXPECT_EQ(host.metadata.Code, *code);
    EXPECT_EQ(host.metadata.Name, "Den");
    EXPECT_EQ(host.metadata.GameplayMaxPlayers, 16);
    EXPECT_EQ(host.record, *code + "|host");
    EXPECT_FALSE(host.failure.HasFailure());
    EXPECT_TRUE(host.lifecycle->IsInRoomSession());

    std::optional<net::SessionInfo::Data> session = cloud.cloud().FindSession(*code);
    ASSERT_TRUE(session.has_value());
    EXPECT_FALSE(session->IsVisible);
    // 40 was asked for, the clamp makes it 16, and the extra places bring the session to 20.
    EXPECT_EQ(session->MaxPlayers, 20);
    EXPECT_EQ(session->Properties.at("GameplayMaxPlayers").AsInt(), 16);
    // The event carries the clamped maximum too.
    ASSERT_EQ(host.attribution->Events().size(), 1u);
    EXPECT_EQ(host.attribution->Events()[0].Name, "room_created");
    EXPECT_EQ(host.attribution->Events()[0].Parameters.at("max_players"), "16");

    // Imitates a player who types the code in lower case with spaces. Without the normalisation
    // the name would not match the session.
    std::string typed = Start::NormalizeRoomCode("  " + Text::ToLower(*code) + " ");
    EXPECT_TRUE(Await(client, In(client, [&] {
        return client.starts->StartClientSession(typed, "Loading_CheckingRoomCode", RoomJoinMode::Player);
    })));
    // A successful join shows just the message passed in, unlike a creation with its three steps.
    EXPECT_EQ(client.shown, client.Shown({"Loading_CheckingRoomCode"}));
    EXPECT_EQ(client.record, *code + "|client");
    EXPECT_FALSE(client.failure.HasFailure());
    EXPECT_TRUE(client.lifecycle->IsInRoomSession());
    ASSERT_EQ(client.attribution->Events().size(), 1u);
    EXPECT_EQ(client.attribution->Events()[0].Parameters.at("join_mode"), "player");
    // The cloud relays every connection: the join stands, with a warning that
    // a quick rejoin will not be possible.
    EXPECT_EQ(client.log.Count(LogLevel::Warning, "quick rejoin is not possible"), 1);
    // A normally joined client keeps its metadata at the reset values.
    EXPECT_FALSE(client.metadata.Code.has_value());
    // Gives the cloud's entry some frames to catch up with the join before the count is read.
    sim.StepFrames(10);
    EXPECT_EQ(cloud.cloud().FindSession(*code)->PlayerCount, 2);
}

TEST_F(SessionStartTest, APublicRoomGivesTheEmptyCodeAndASecondWithItsNameFails) {
    std::optional<std::string> code = Await(host, In(host, [&] { return host.starts->CreateRoomRoutine("Den", 8, true); }));
    ASSERT_TRUE(code.has_value());
    // An empty code still means success, since a public room is found by its name. Callers must
    // test for a missing value, not for empty text.
    EXPECT_EQ(*code, "");
    ASSERT_TRUE(cloud.cloud().FindSession("Den").has_value());
    EXPECT_TRUE(cloud.cloud().FindSession("Den")->IsVisible);

    std::optional<std::string> second =
        Await(client, In(client, [&] { return client.starts->CreateRoomRoutine("Den", 8, true); }));
    EXPECT_FALSE(second.has_value());
    EXPECT_EQ(client.failure.Reason(), RoomStartFailureReason::RoomAlreadyExists);
    EXPECT_EQ(client.failure.Operation(), "CreateRoomStartGame");
    // A failed start resets the flow once, and neither a record nor a room name is left behind.
    EXPECT_EQ(client.resets, 1);
    EXPECT_EQ(client.record, "");
    EXPECT_FALSE(client.metadata.Name.has_value());
    EXPECT_EQ(client.shown, client.Shown({"Loading_CreatingRoom", "Loading_ConnectingServer",
                                          "Loading_FailedCreateRoom"}));

    // The failure text stays for a second and a half.
    EXPECT_TRUE(client.Visible());
    // One and a half seconds are 90 frames at sixty a second, so the overlay must still be up
    // after 80 and gone after 95.
    sim.StepFrames(80);
    EXPECT_TRUE(client.Visible());
    sim.StepFrames(15);
    EXPECT_FALSE(client.Visible());
}

TEST_F(SessionStartTest, AJoinOfAMissingRoomFailsAndNeverCreatesIt) {
    bool joined = Await(client, In(client, [&] {
        return client.starts->StartClientSession("ZZZZZZ", "Loading_CheckingRoomCode", RoomJoinMode::Spectator);
    }));
    EXPECT_FALSE(joined);
    // The refused join must not leave a new session of that name on the cloud.
    EXPECT_FALSE(cloud.cloud().FindSession("ZZZZZZ").has_value());
    EXPECT_EQ(client.failure.Reason(), RoomStartFailureReason::RoomNotFound);
    EXPECT_EQ(client.failure.Operation(), "JoinRoomStartGame");
    EXPECT_EQ(client.failure.JoinMode(), RoomJoinMode::Spectator);
    EXPECT_EQ(client.Text(), Key(client, "Loading_FailedJoinRoom"));
    EXPECT_EQ(client.resets, 1);
    EXPECT_FALSE(client.lifecycle->IsInRoomSession());
}

TEST_F(SessionStartTest, FailuresBeforeAndAtTheStartAreClassifiedByOperation) {
    // The text does not contain "auth", and by its wording alone the snapshot would call this
    // StartGameException. The reason below therefore comes from the step that failed.
    host.authError = std::make_exception_ptr(InvalidOperationException("no identity"));
    std::optional<std::string> code =
        Await(host, In(host, [&] { return host.starts->CreateRoomRoutine("Den", 8, false); }));
    EXPECT_FALSE(code.has_value());
    EXPECT_EQ(host.failure.Reason(), RoomStartFailureReason::AuthenticationFailed);
    EXPECT_EQ(host.failure.Operation(), "CreateRoomAuth");
    EXPECT_EQ(host.failure.Detail(), "InvalidOperationException: no identity");
    EXPECT_EQ(host.resets, 1);
    EXPECT_TRUE(cloud.cloud().Sessions().empty());

    // A refusal for authentication asks for fresh values next time.
    host.authError = nullptr;
    // Applies to one start only, so the third creation can succeed without any further setup.
    cloud.cloud().RefuseNextStart(net::ShutdownReason::InvalidAuthentication);
    code = Await(host, In(host, [&] { return host.starts->CreateRoomRoutine("Den", 8, false); }));
    EXPECT_FALSE(code.has_value());
    EXPECT_EQ(host.failure.Reason(), RoomStartFailureReason::AuthenticationFailed);
    EXPECT_EQ(host.failure.Operation(), "CreateRoomStartGame");
    // Ties the refusal to the next attempt: values the cloud has rejected should not be presented
    // again.
    EXPECT_TRUE(host.lifecycle->IsForceAuthenticationRefreshPending());

    // The next start begins afresh and clears the failure.
    code = Await(host, In(host, [&] { return host.starts->CreateRoomRoutine("Den", 8, false); }));
    EXPECT_TRUE(code.has_value());
    EXPECT_FALSE(host.failure.HasFailure());
}

// A disposed life cycle is not one of the expected start failures. The task faults with the
// original exception, the overlay is taken down, no failure text is shown and the flow is not
// reset.
TEST_F(SessionStartTest, AnUnexpectedErrorGoesOnToTheCallerWithTheOverlayHidden) {
    In(client, [&] {
        client.lifecycle->Dispose();
        return 0;
    });
    tasks::Task<bool> join =
        In(client, [&] { return client.starts->StartClientSession("Den", "Loading_JoiningRoom", RoomJoinMode::Player); });
    // Waits for completion without Await, which would go on to read the result of a faulted task.
    ASSERT_TRUE(sim.RunUntil([&] { return join.IsCompleted(); }, 5));
    EXPECT_TRUE(join.IsFaulted());
    EXPECT_EQ(In(client, [&] { return ExceptionTypeName(join.Exception()); }), "ObjectDisposedException");
    EXPECT_EQ(client.shown, client.Shown({"Loading_JoiningRoom"}));
    EXPECT_FALSE(client.Visible());
    EXPECT_EQ(client.resets, 0);
}

// The name is refused before anything is started, so there is no overlay, runner, record or
// metadata to undo. That is why the reset count stays 0 here while other failures raise it to 1.
TEST_F(SessionStartTest, ABlankRoomNameTouchesNothing) {
    std::optional<std::string> code = Await(host, In(host, [&] { return host.starts->CreateRoomRoutine(" \t", 8, false); }));
    EXPECT_FALSE(code.has_value());
    EXPECT_EQ(host.failure.Reason(), RoomStartFailureReason::InvalidRequest);
    EXPECT_EQ(host.failure.Operation(), "CreateRoom");
    EXPECT_FALSE(host.Visible());
    EXPECT_EQ(host.lifecycle->Runner(), nullptr);
    EXPECT_EQ(host.record, "");
    EXPECT_FALSE(host.metadata.Name.has_value());
    EXPECT_EQ(host.resets, 0);
}

}  // namespace
}  // namespace hs
