/*
 * Plays whole matches on a host and several phones to check two ways of watching a round: a phone
 * that joins late through its own spectator object, and a player already in the room who is caught
 * or watches by choice. A test starts a match, runs the room until a condition holds or its time
 * limit passes, and then reads or drives one phone's objects from inside room.In for that phone's
 * world. What a phone shows is compared with the host's copies and slot count. The last test
 * checks the role filter from a table, with no room at all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "match/LateJoinSpectatorController.h"
#include "match/SpectatingManager.h"
#include "platform/camera/CameraBrain.h"
#include "platform/net/NetworkRunner.h"
#include "platform/ui/Button.h"
#include "platform/ui/FindChild.h"
#include "player/GameplayButtonsUI.h"
#include "player/PlayerSpawner.h"
#include "player/camera/CameraManager.h"
#include "player/camera/SpectatingCameraController.h"
#include "rooms/FusionPlayerRegistry.h"
#include "scenes/GameScenes.h"
#include "scenes/GameplayPanelScene.h"
#include "tests/match/MatchFixture.h"
#include "tests/support/MainMenuChecks.h"

namespace hs {
namespace {

// Phones that arrive while a round runs watch it through their own
// spectator object and leave it when the round is over.
class LateJoinSpectatorTest : public MatchFixture {
protected:
    void SetUp() override { ASSERT_TRUE(Open({"Ava", "Ben", "Cai"})); }

    // The name is taken from the host's runner because the phone that needs it is not in the
    // session yet. It is returned by value, so it can be used after leaving the host's world.
    std::string SessionName() {
        return room.In(Host(), [&] { return room.Flow(Host()).Runner()->SessionInfo().Name(); });
    }

    // A new phone signs in and joins the running round as a spectator.
    engine::World& JoinAsSpectator(const std::string& name) {
        engine::World& phone = room.AddPhone(name);
        EXPECT_TRUE(room.SignIn(phone));
        const std::string session = SessionName();
        auto joined =
            room.Await(phone, room.In(phone, [&] { return room.Flow(phone).JoinPublicRoomByNameAsSpectator(session); }));
        // EXPECT and not ASSERT, since the fatal macros need a function that returns void and this
        // one returns a reference. A failed join therefore does not stop the test here; the
        // caller's wait on Watching does.
        EXPECT_TRUE(joined && *joined);
        return phone;
    }

    SpectatingManager* Manager(engine::World& world) { return Find<SpectatingManager>(world); }

    // Asks for the flag and a current target together, so once this is true a test may use
    // GetCurrentSpectatingTarget without a null check. A world with no SpectatingManager counts as
    // not watching.
    bool Watching(engine::World& world) {
        return room.In(world, [&] {
            SpectatingManager* m = world.FindObjectOfType<SpectatingManager>(true);
            return m && m->IsSpectating() && m->GetCurrentSpectatingTarget() != nullptr;
        });
    }

    // Both halves are needed: the menu scene alone does not show that the phone has let go of its
    // room, and a later join from the same phone depends on that.
    bool InMainMenu(engine::World& world) {
        return room.In(world, [&] {
            return world.GetActiveScene().name() == GameScenes::MainMenu && testsupport::HoldsNoRoom(room.Flow(world));
        });
    }

    // This is the host's view, which can lag behind the leaving phone. That is why the tests wait
    // for InMainMenu and for a count of 0 as two separate steps.
    int HostSpectatorSlots() {
        return room.In(Host(), [&] { return room.Flow(Host()).Players()->CountSlots(RoomJoinMode::Spectator); });
    }
};

TEST_F(LateJoinSpectatorTest, WatchesTheRoundThenComesBackAsAPlayer) {
    // This test needs the round to end by itself within the 60 second wait further down, so the
    // last argument is 8 instead of the 60 used where the round must keep running.
    ASSERT_TRUE(StartMatch(1, 3, 8));
    room.Run(1.0);
    engine::World& dee = JoinAsSpectator("Dee");
    ASSERT_TRUE(room.RunUntil([&] { return Watching(dee); }, 10));

    room.In(dee, [&] {
        FusionRoomFlow& flow = room.Flow(dee);
        // A late joiner has a spectator object and no player object. After the rejoin at the end
        // of the test the same two checks are expected the other way round.
        EXPECT_NE(flow.MySpectator(), nullptr);
        EXPECT_EQ(flow.MyPlayer(), nullptr);
        EXPECT_TRUE(flow.Players()->HasLocalAuthority());
        LateJoinSpectatorController* own = LateJoinSpectatorController::FindLocal();
        // ASSERT cannot be used in a lambda that returns a value. ADD_FAILURE records the failure,
        // the comma makes the result the int 0 like the other exits, and leaving here avoids a
        // null dereference below.
        if (own == nullptr) return ADD_FAILURE() << "no local spectator", 0;
        EXPECT_EQ(own->gameObject()->name(), LateJoinSpectatorController::LocalObjectName);
        EXPECT_TRUE(own->IsLocalCameraRigActive());
        SpectatingCameraController* camera = SpectatingCameraController::Active();
        if (camera == nullptr) return ADD_FAILURE() << "no active camera", 0;
        // The world also holds the players' rigs, so being active is not enough: the camera has to
        // sit under Dee's own spectator object.
        EXPECT_TRUE(camera->gameObject()->GetComponentInParent<LateJoinSpectatorController>(true) == own);
        SpectatingManager* m = dee.FindObjectOfType<SpectatingManager>(true);
        EXPECT_TRUE(m->IsLateJoinSpectating());
        // Ava, Ben and Cai, the hunter among them. Dee adds nothing to the list because she has no
        // player.
        EXPECT_EQ(m->Targets().size(), 3u);
        EXPECT_EQ(camera->Target(), m->GetCurrentSpectatingTarget()->GetSpectatingTargetTransform());
        EXPECT_TRUE(m->closeSpectatingButton->gameObject()->activeSelf());
        int listening = 0;
        // Sums the enabled flags over the listeners found in the world, so a silent phone (0)
        // fails just as a second rig listening in (2) does.
        for (media::AudioListener* l : dee.FindObjectsOfType<media::AudioListener>(true))
            listening += l->enabled() ? 1 : 0;
        EXPECT_EQ(listening, 1);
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
    // The count falling to 0 is what shows a leave by choice. A link that merely dropped would
    // keep its slot, as the test with the forged requests checks.
    ASSERT_TRUE(room.RunUntil([&] { return HostSpectatorSlots() == 0; }, 5));
    EXPECT_EQ(StateOn(Host()), GameState::Lobby);

    // Back as a player, in the lobby with the others.
    const std::string session = SessionName();
    auto joined = room.Await(dee, room.In(dee, [&] { return room.Flow(dee).JoinPublicRoomByName(session); }));
    ASSERT_TRUE(joined && *joined);
    // The join returning is not enough for the checks below; the wait lets the player objects
    // reach the phones first.
    ASSERT_TRUE(room.RunUntil([&] { return room.AllSeeEveryone(); }, 15));
    room.In(dee, [&] {
        EXPECT_NE(room.Flow(dee).MyPlayer(), nullptr);
        EXPECT_EQ(room.Flow(dee).MySpectator(), nullptr);
        return 0;
    });
}

// The players' rigs on the spectator's phone are theirs: with its own
// spectating camera off, its brain takes none of their cameras.
TEST_F(LateJoinSpectatorTest, WithItsSpectatingCameraOffTheBrainTakesNoPlayersCamera) {
    ASSERT_TRUE(StartMatch(1, 3, 60));
    room.Run(1.0);
    engine::World& dee = JoinAsSpectator("Dee");
    ASSERT_TRUE(room.RunUntil([&] { return Watching(dee); }, 10));
    // The brain is looked up under the spectator object and not in the whole world, so the test is
    // sure to hold Dee's. The pointer is carried out of the lambda because it is needed again
    // after the camera is switched off.
    camera::CameraBrain* brain = room.In(dee, [&] {
        LateJoinSpectatorController* own = LateJoinSpectatorController::FindLocal();
        return own ? own->GetComponentInChildren<camera::CameraBrain>(true) : nullptr;
    });
    ASSERT_NE(brain, nullptr);
    // This takes away the one camera the brain should follow, so whatever it picks next shows
    // which other cameras it would accept.
    room.In(dee, [&] { SpectatingCameraController::Active()->SpectatingVCamera()->SetEnabled(false); });
    room.Run(0.5);
    room.In(dee, [&] {
        EXPECT_TRUE(brain->isActiveAndEnabled());
        const camera::VirtualCamera* live = brain->ActiveVirtualCamera();
        // Having no live camera is a valid outcome, and so is one outside the players' objects.
        // The message dereferences live only when the check fails, and it can fail only when live
        // is not null.
        EXPECT_TRUE(live == nullptr || live->GetComponentInParent<PlayerSpawner>(true) == nullptr)
            << live->gameObject()->name();
        return 0;
    });
}

TEST_F(LateJoinSpectatorTest, ALeaveOrExitForgedByAnotherClientChangesNothing) {
    ASSERT_TRUE(StartMatch(1, 3, 60));
    room.Run(1.0);
    engine::World& dee = JoinAsSpectator("Dee");
    ASSERT_TRUE(room.RunUntil([&] { return Watching(dee); }, 10));

    // Ben sends the spectator's own requests on his copy of Dee's object.
    room.In(Phone(1), [&] {
        for (LateJoinSpectatorController* c : Phone(1).FindObjectsOfType<LateJoinSpectatorController>(true)) {
            c->RPC_RequestIntentionalSpectatorLeave();
            c->RPC_BeginPostMatchExit();
            // Unlike the two requests before it, this is a direct call on Ben's copy. It must
            // leave the exit flag unset even locally, because the copy is not his.
            c->BeginPostMatchExit();
            EXPECT_FALSE(c->PostMatchExitStarted());
        }
        return 0;
    });
    // Gives the requests time to travel, so the checks below see their effect if there were any.
    room.Run(0.5);
    EXPECT_TRUE(Watching(dee));
    room.In(dee, [&] {
        LateJoinSpectatorController* own = LateJoinSpectatorController::FindLocal();
        EXPECT_TRUE(own && !own->PostMatchExitStarted());
        return 0;
    });
    EXPECT_EQ(HostSpectatorSlots(), 1);

    // The host took no leave by choice for Dee: a dropped link keeps the place.
    room.cloud.cloud().DropConnection(room.In(dee, [&] { return room.Flow(dee).Runner()->CloudPeerId(); }));
    ASSERT_TRUE(room.RunUntil(
        [&] {
            // The flag is read on the host's copies, since Dee's phone is cut off and can no
            // longer tell the others anything.
            return room.In(Host(), [&] {
                for (LateJoinSpectatorController* c : Host().FindObjectsOfType<LateJoinSpectatorController>(true))
                    if (c->IsDisconnectedForReconnect()) return true;
                return false;
            });
        },
        15));
    EXPECT_EQ(HostSpectatorSlots(), 1);
}

TEST_F(LateJoinSpectatorTest, TheOwnLeaveRequestFreesThePlaceAtOnce) {
    ASSERT_TRUE(StartMatch(1, 3, 60));
    room.Run(1.0);
    engine::World& dee = JoinAsSpectator("Dee");
    ASSERT_TRUE(room.RunUntil([&] { return Watching(dee); }, 10));
    // The close button: the spectator leaves the room by choice, once.
    room.In(dee, [&] {
        SpectatingManager* m = dee.FindObjectOfType<SpectatingManager>(true);
        // No time passes between the two calls, as with a double press. The second must not
        // disturb the leave the first has begun.
        m->StopSpectating();
        m->StopSpectating();
        return 0;
    });
    ASSERT_TRUE(room.RunUntil([&] { return InMainMenu(dee); }, 10));
    ASSERT_TRUE(room.RunUntil([&] { return HostSpectatorSlots() == 0; }, 5));
    // Only the spectator goes; the round carries on for the players, unlike in the first test,
    // where the round's end sends Dee away.
    EXPECT_EQ(StateOn(Host()), GameState::GameInProgress);
}

TEST_F(LateJoinSpectatorTest, TheResumeIdentityIsTheHostsToWrite) {
    ASSERT_TRUE(StartMatch(1, 3, 60));
    room.Run(1.0);
    engine::World& dee = JoinAsSpectator("Dee");
    ASSERT_TRUE(room.RunUntil([&] { return Watching(dee); }, 10));
    // Finds the one spectator object as a given world sees it. Called for the host and for Dee it
    // gives two different copies of the same networked object, and the test compares what each may
    // write.
    auto spectatorOn = [&](engine::World& world) {
        return room.In(world, [&] { return world.FindObjectOfType<LateJoinSpectatorController>(true); });
    };
    LateJoinSpectatorController* hostCopy = spectatorOn(Host());
    LateJoinSpectatorController* own = spectatorOn(dee);
    ASSERT_TRUE(hostCopy && own);
    room.In(Host(), [&] {
        // The count stands at 1 after the first join, before any reconnect.
        EXPECT_EQ(hostCopy->ReconnectGeneration(), 1);
        EXPECT_EQ(hostCopy->OwnerUserKeyValue().size(), 64u);
        EXPECT_FALSE(hostCopy->HasReconnectGraceExpired(room.Flow(Host()).Runner()));
        // Each call adds one, whether or not a disconnect was marked first, so 1 becomes 3 after
        // the two calls.
        hostCopy->MarkReconnected();
        hostCopy->MarkReconnected();
        EXPECT_EQ(hostCopy->ReconnectGeneration(), 3);
        // The inputs are longer than the fields on purpose: the 70 character key is cut to 64 and
        // the 40 character resume id to 32, without an error.
        hostCopy->InitializeReconnectIdentity(std::string(70, 'k'), std::string(40, 'r'));
        EXPECT_EQ(hostCopy->ReconnectGeneration(), 3);  // a resumed identity keeps its count
        EXPECT_EQ(hostCopy->OwnerUserKeyValue(), std::string(64, 'k'));
        EXPECT_EQ(hostCopy->ResumeIdValue(), std::string(32, 'r'));
        // The mark is set at once, but expiry is tested only after the room has run for 0.2
        // seconds. With -5 treated as 0, the grace is over by then.
        hostCopy->MarkDisconnectedForReconnect(room.Flow(Host()).Runner(), -5);
        EXPECT_TRUE(hostCopy->IsDisconnectedForReconnect());
        return 0;
    });
    room.Run(0.2);
    room.In(Host(), [&] {
        EXPECT_TRUE(hostCopy->HasReconnectGraceExpired(room.Flow(Host()).Runner()));  // a negative grace is none
        hostCopy->MarkReconnected();
        return 0;
    });
    // Time for the host's values to reach Dee's copy, which is read next.
    room.Run(0.2);
    room.In(dee, [&] {
        const int generation = own->ReconnectGeneration();
        // The start value 1, two reconnects marked before the identity was set again, and one
        // after the grace expired: 1 + 2 + 1 = 4.
        EXPECT_EQ(generation, 4);
        // Both calls run on Dee's own phone and must have no effect even on her local copy. The
        // empty strings would otherwise wipe the key of 64 letters checked below.
        own->MarkReconnected();
        own->InitializeReconnectIdentity("", "");
        EXPECT_EQ(own->ReconnectGeneration(), generation);  // not the owner's to write
        EXPECT_EQ(own->OwnerUserKeyValue(), std::string(64, 'k'));
        return 0;
    });
}

// A hider out of the round watches the alive players in player order.
class CaughtSpectatingTest : public MatchFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(Open({"Ava", "Ben", "Cai", "Dan"}));
        ASSERT_TRUE(StartMatch(1, 1, 60));
        // Roles are handed out some time after the match starts. Waiting for exactly one hunter
        // means the other three are hiders, which the tests rely on when they use hiders[0].
        ASSERT_TRUE(room.RunUntil([&] { return CountRole(Host(), PlayerEnsemble::Hunter) == 1; }, 20));
        room.Run(0.5);
    }

    // The tests do not fix who becomes the hunter, so the names are read from the host. They come
    // out in joining order: if Ava hunts, the result is Ben, Cai, Dan.
    std::vector<std::string> HiderNames() {
        std::vector<std::string> names;
        for (const char* n : {"Ava", "Ben", "Cai", "Dan"})
            if (room.In(Host(), [&] { return HostCopy(n)->NetworkedPlayerState() == PlayerEnsemble::Hider; }))
                names.push_back(n);
        return names;
    }

    engine::World& PhoneOf(const std::string& name) {
        const char* names[] = {"Ava", "Ben", "Cai", "Dan"};
        // The order here must match the one given to Open in SetUp, since the index is used as the
        // phone's number. An unknown name falls through to the host.
        for (std::size_t i = 0; i < 4; ++i)
            if (name == names[i]) return Phone(i);
        return Host();
    }

    // Makes the player a spectator directly on the host, without the caught delay a hit would
    // start. Callers then let the room run, because the player's phone learns of it later.
    void TakeOut(const std::string& name) {
        room.In(Host(), [&] { return HostCopy(name)->TrySetSpectator(); });
    }

    // The names the phone's panel lists, in order, and the one watched.
    std::vector<std::string> Listed(engine::World& world) {
        return room.In(world, [&] {
            std::vector<std::string> names;
            // A target that is gone is listed as a question mark instead of being skipped, so it
            // still counts towards the size and makes a comparison of names fail.
            for (const auto& t : world.FindObjectOfType<SpectatingManager>(true)->Targets())
                names.push_back(t ? t->PlayerName() : "?");
            return names;
        });
    }
    std::string Watched(engine::World& world) {
        return room.In(world, [&] {
            PlayerSpawner* t = world.FindObjectOfType<SpectatingManager>(true)->GetCurrentSpectatingTarget();
            // Nothing watched gives an empty string, which is what the tests poll for after
            // TakeOut.
            return t ? t->PlayerName() : std::string();
        });
    }
    // Calls the manager's methods directly, not the buttons' click events, so it tests the walk
    // through the list and not the wiring.
    void Press(engine::World& world, bool next) {
        room.In(world, [&] {
            SpectatingManager* m = world.FindObjectOfType<SpectatingManager>(true);
            next ? m->NextSpectatingPlayer() : m->PreviousSpectatingPlayer();
            return 0;
        });
    }
};

TEST_F(CaughtSpectatingTest, WatchesTheOthersInOrderAndMovesOnWhenTheWatchedOneIsOut) {
    const std::vector<std::string> hiders = HiderNames();
    ASSERT_EQ(hiders.size(), 3u);
    engine::World& out = PhoneOf(hiders[0]);
    TakeOut(hiders[0]);
    ASSERT_TRUE(room.RunUntil([&] { return !Watched(out).empty(); }, 5));

    // Everyone alive but itself, in the order the players joined.
    std::vector<std::string> expected;
    // The hunter stays in the list, because a caught player may watch anyone alive. With Ava out
    // and Ben hunting, the expected order is Ben, Cai, Dan.
    for (const char* n : {"Ava", "Ben", "Cai", "Dan"})
        if (n != hiders[0]) expected.push_back(n);
    EXPECT_EQ(Listed(out), expected);
    EXPECT_EQ(Watched(out), expected[0]);
    room.In(out, [&] {
        SpectatingManager* m = out.FindObjectOfType<SpectatingManager>(true);
        EXPECT_TRUE(m->IsSpectating());
        EXPECT_FALSE(m->IsManualAliveSpectating());
        // No close button for a caught player; the arrows work.
        EXPECT_FALSE(m->closeSpectatingButton->gameObject()->activeSelf());
        EXPECT_TRUE(m->nextPlayerButton->IsInteractable());
        // The scene's buttons are found by name, the misspelt previous one too.
        EXPECT_TRUE(m->previousPlayerButton && m->previousPlayerButton->gameObject()->name() == "Btn_Pervious");
        EXPECT_EQ(m->currentPlayerNameText->text(), expected[0]);
        SpectatingCameraController* camera = SpectatingCameraController::Active();
        EXPECT_TRUE(camera && camera == m->spectatingCamera.Get());
        if (camera) {
            EXPECT_EQ(camera->Target(), m->GetCurrentSpectatingTarget()->GetSpectatingTargetTransform());
            CameraManager* rig = camera->Rig();
            // The rig's TpsVCamera object must exist and be inactive, so that it does not compete
            // with the spectating camera for the view.
            EXPECT_TRUE(rig && rig->TpsVCamera() && !rig->TpsVCamera()->gameObject()->activeSelf());
        }
        return 0;
    });

    // Next walks the list and wraps; previous from the first goes to the last.
    Press(out, true);
    EXPECT_EQ(Watched(out), expected[1]);
    // With three targets the place goes 0, 1, 2 and back to 0, and a step back from 0 lands on 2.
    Press(out, true);
    Press(out, true);
    EXPECT_EQ(Watched(out), expected[0]);
    Press(out, false);
    EXPECT_EQ(Watched(out), expected[2]);

    // The watched player is out too: the next refresh keeps the place in the list.
    Press(out, false);
    ASSERT_EQ(Watched(out), expected[1]);
    TakeOut(expected[1]);
    room.Run(0.4);
    std::vector<std::string> left = {expected[0], expected[2]};
    EXPECT_EQ(Listed(out), left);
    // Place 1 was being watched. With its player gone the list has two names, and place 1 now
    // holds the former third one.
    EXPECT_EQ(Watched(out), expected[2]);
}

TEST_F(CaughtSpectatingTest, AWatchedPlayerWhoLeavesIsDroppedFromTheList) {
    const std::vector<std::string> hiders = HiderNames();
    engine::World& out = PhoneOf(hiders[0]);
    TakeOut(hiders[0]);
    ASSERT_TRUE(room.RunUntil([&] { return !Watched(out).empty(); }, 5));
    // Watch the last in the list, who then leaves the room by choice.
    Press(out, false);
    const std::string leaver = Watched(out);
    // Whoever is out is Ava, or Ben if Ava hunts, so the last of the list should be Dan. The
    // leaver must not be Ava, who hosts the room the test goes on using.
    ASSERT_NE(leaver, "Ava");
    engine::World& leaving = PhoneOf(leaver);
    // The host is told first that this is a leave by choice, since a phone that merely vanishes
    // may keep its place for a reconnect.
    room.In(Host(), [&] { room.Flow(Host()).MarkPlayerIntentionalLeave(RefOf(leaver)); return 0; });
    room.In(leaving, [&] { return room.Flow(leaving).ReturnToMainMenuWithLoading(0); });
    ASSERT_TRUE(room.RunUntil([&] { return Listed(out).size() == 2; }, 10));
    const std::vector<std::string> now = Listed(out);
    // The watched place was 2, which a list of two no longer has, so the manager falls back to the
    // new last name.
    EXPECT_EQ(Watched(out), now.back());
    EXPECT_EQ(std::find(now.begin(), now.end(), leaver), now.end());
}

TEST_F(CaughtSpectatingTest, AnAliveHiderWatchesByChoiceUntilHitOrClosed) {
    const std::vector<std::string> hiders = HiderNames();
    engine::World& phone = PhoneOf(hiders[0]);
    // This lambda does not enter the phone's world itself, so its calls belong inside room.In.
    auto manager = [&] { return phone.FindObjectOfType<SpectatingManager>(true); };
    room.In(phone, [&] {
        // The hider's spectate button in the gameplay panel starts it.
        engine::Transform* button = ui::FindChildByName(
            *phone.FindObjectOfType<GameplayButtonsUI>(true)->transform(), GameplayPanelScene::SpectateButtonName);
        EXPECT_NE(button, nullptr);
        // Going through the click event checks that the scene's button is wired to the manager,
        // which a direct StartSpectating call would not.
        if (button) button->gameObject()->GetComponent<ui::Button>()->onClick.Invoke();
        SpectatingManager* m = manager();
        EXPECT_TRUE(m->IsManualAliveSpectating());
        EXPECT_TRUE(m->IsSpectating());
        EXPECT_EQ(m->Targets().size(), 3u);  // the basic mode: everyone alive
        EXPECT_TRUE(m->closeSpectatingButton->gameObject()->activeSelf());
        EXPECT_EQ(m->currentPlayerNameText->text(), m->GetCurrentSpectatingTarget()->PlayerName());
        m->StopSpectating();
        EXPECT_FALSE(m->IsSpectating());
        EXPECT_EQ(SpectatingCameraController::Active(), nullptr);
        // The player's own rig has the view again.
        CameraManager* rig = m->LocalPlayer()->cameraManager.Get();
        EXPECT_TRUE(rig->TpsVCamera()->gameObject()->activeSelf());
        // Watching is started again so that the hit below has something to interrupt.
        m->StartSpectating();
        return 0;
    });
    // Hit: the caught delay stops manual watching at once; out, it watches as caught.
    room.In(Host(), [&] { return HostCopy(hiders[0])->TryStartCaughtDelay(1, GameplayMode::Basic); });
    // The order of the two waits matters: watching must first be seen to stop, and only then to
    // start again as a caught player. The second wait alone could pass on the manual watching not
    // yet stopped.
    ASSERT_TRUE(room.RunUntil([&] { return room.In(phone, [&] { return !manager()->IsSpectating(); }); }, 5));
    EXPECT_FALSE(room.In(phone, [&] { return manager()->IsManualAliveSpectating(); }));
    ASSERT_TRUE(room.RunUntil([&] { return room.In(phone, [&] { return manager()->IsSpectating(); }); }, 5));
    room.In(phone, [&] {
        EXPECT_FALSE(manager()->closeSpectatingButton->gameObject()->activeSelf());
        EXPECT_EQ(manager()->LocalPlayer()->NetworkedLifeState(), PlayerLifeState::Spectator);
        return 0;
    });
}

TEST(SpectatingTargetRules, WhomAnAliveHiderMayWatch) {
    using R = SpectatingManager::SpectatablePlayerRoles;
    // The flag outweighs the role: a Hider that counts as a hunter is kept when Hunters are
    // allowed and refused when Hiders are. All keeps both roles, and None keeps nobody.
    struct Case {
        R allowed;
        PlayerEnsemble role;
        bool countsAsHunter;
        bool kept;
    } cases[] = {
        {R::All, PlayerEnsemble::Hider, false, true},     {R::All, PlayerEnsemble::Hunter, false, true},
        {R::Hunters, PlayerEnsemble::Hider, false, false}, {R::Hunters, PlayerEnsemble::Hunter, false, true},
        {R::Hunters, PlayerEnsemble::Hider, true, true},   {R::Hiders, PlayerEnsemble::Hider, true, false},
        {R::Hiders, PlayerEnsemble::Hider, false, true},   {R::None, PlayerEnsemble::Hunter, false, false},
    };
    // The enums are printed as numbers so a failing row can be found in the table.
    for (const Case& c : cases)
        EXPECT_EQ(SpectatingManager::IsAllowedAliveHiderTarget(c.allowed, c.role, c.countsAsHunter), c.kept)
            << static_cast<int>(c.allowed) << " " << static_cast<int>(c.role) << " " << c.countsAsHunter;
}

}  // namespace
}  // namespace hs
