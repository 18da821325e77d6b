/*
 * Checks the move of players onto the map: while a flight runs, the interface is hidden, the look
 * of the picture changes and the character is out of sight, and all of it must come back. The
 * first fixture drives the start and end messages by hand for the host's own player. The second
 * runs real matches and resets the room to the lobby at chosen moments of a client's flight. Most
 * checks depend on timing, so the seconds passed to Run lie on purpose just before or after a
 * step.
 */
#include "camouflage/NetworkPoseSync.h"
#include "platform/render/Volume.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "player/TransitionManager.h"
#include "tests/match/MatchFixture.h"

namespace hs {
namespace {

// The host's own player's flight: both messages run on the host itself.
class MapMoveTransitionTest : public MatchFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(Open({"Ava", "Ben"}));
        room.In(Host(), [&] {
            gameplay = Find<GameplayManager>(Host());
            // The canvas and the network object are looked up once and kept, so the checks can
            // read them without searching again.
            canvas = gameplay->GameCanvaGroup.Get();
            me = HostCopy("Ava")->Object();
            return 0;
        });
    }
    void Start() {
        room.In(Host(), [&] {
            gameplay->StartMapMoveTransitionFor(me);
            return 0;
        });
    }
    void End(float delay) {
        room.In(Host(), [&] {
            gameplay->EndMapMoveTransitionFor(me, delay);
            return 0;
        });
    }
    bool Shown() const { return canvas->alpha() == 1 && canvas->interactable() && canvas->blocksRaycasts(); }
    // Not simply the opposite of Shown: a group left half faded, or invisible but still taking
    // touches, satisfies neither.
    bool Hidden() const { return canvas->alpha() == 0 && !canvas->interactable() && !canvas->blocksRaycasts(); }
    bool Locked() {
        return room.In(Host(), [&] { return HostCopy("Ava")->IsMapMoveTransitionLocked(); });
    }
    std::string Look() {
        return room.In(Host(), [&] {
            const render::VolumeProfile* look = render::Volume::ActiveProfile(Host());
            // The none result keeps a missing profile from looking like one of the two named
            // looks.
            return look ? look->name : std::string("none");
        });
    }

    GameplayManager* gameplay = nullptr;
    ui::CanvasGroup* canvas = nullptr;
    net::NetworkObject* me = nullptr;
};

TEST_F(MapMoveTransitionTest, WithoutAFlightTheInterfaceAndLookReturnAfterTheEndsDelay) {
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(gameplay->UsernamesCanvaGroup.Get(), nullptr);
    // Clearing the player's flight leaves only the delay of the end message to decide when the
    // interface returns.
    HostCopy("Ava")->transitionManager = {};
    // A button of the game's interface cannot be pressed while it is hidden.
    auto* button = room.In(Host(), [&] {
        return Host().CreateGameObject("SomeButton", canvas->transform())->AddComponent<ui::Button>();
    });
    EXPECT_EQ(Look(), "GameLook");
    EXPECT_TRUE(button->IsInteractable());
    Start();
    EXPECT_TRUE(Hidden());
    EXPECT_FALSE(button->IsInteractable());
    EXPECT_EQ(gameplay->UsernamesCanvaGroup->alpha(), 0);
    EXPECT_EQ(Look(), "TransitionLook");
    End(0.75f);
    // 0.5 seconds is still within the delay of 0.75; the further 0.4 makes 0.9, which is past it.
    room.Run(0.5);
    EXPECT_TRUE(Hidden());
    EXPECT_EQ(Look(), "TransitionLook");
    room.Run(0.4);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(gameplay->UsernamesCanvaGroup->alpha(), 1);
    EXPECT_EQ(Look(), "GameLook");
    EXPECT_TRUE(button->IsInteractable());
}

TEST_F(MapMoveTransitionTest, ANewerStartVoidsAPendingEnd) {
    Start();
    End(2);
    // The first end would fall due at second 2. The new start comes at second 1, and by 2.5 the
    // interface must still be hidden, so the old end has been dropped.
    room.Run(1);
    Start();
    room.Run(1.5);
    EXPECT_TRUE(Hidden());
    End(0);
    room.Run(1.6);  // the flight lands
    EXPECT_TRUE(Shown());
}

TEST_F(MapMoveTransitionTest, TheTemplatesFlightHidesTheCharactersUntilItHasLanded) {
    TransitionManager* flight = HostCopy("Ava")->GetTransitionManager();
    ASSERT_NE(flight, nullptr);
    ASSERT_TRUE(flight->Player && flight->PlayerHunter && flight->gunMesh && flight->transitionMusic &&
                flight->transitionAnimator && flight->transitionMeshRenderer);
    engine::GameObject* flyRig = flight->transitionAnimator->gameObject();
    EXPECT_FALSE(flyRig->activeSelf());
    // Start does not take the lock here, so the test takes it first; the landing is then expected
    // to release it.
    ASSERT_TRUE(room.In(Host(), [&] { return HostCopy("Ava")->TryBeginMapMoveTransitionLock(); }));
    Start();
    EXPECT_FALSE(flight->Player->activeSelf());
    EXPECT_FALSE(flight->PlayerHunter->activeSelf());
    EXPECT_FALSE(flight->gunMesh->enabled());
    EXPECT_TRUE(flight->transitionCamera->activeSelf());
    EXPECT_TRUE(flyRig->activeSelf());
    EXPECT_TRUE(flight->transitionMusic->isPlaying());
    // Enough time for the flight to rise fully and reach its hover, where it stays until the end
    // message.
    room.Run(1.6);
    EXPECT_FLOAT_EQ(flight->Fly(), 1);
    EXPECT_TRUE(flight->IsHovering());
    EXPECT_GT(flight->Opacity(), 0.5f);
    room.Run(1.0);
    EXPECT_FLOAT_EQ(flight->Opacity(), 1);
    End(0);
    // The look comes back as soon as the end message runs, while the interface and the lock wait
    // for the landing.
    EXPECT_EQ(Look(), "GameLook");
    room.Run(1.0);
    EXPECT_TRUE(Hidden());  // still landing
    EXPECT_TRUE(Locked());
    // This makes 1.6 seconds since the end, just past the landing of 1.5; at 1.0 everything was
    // still hidden.
    room.Run(0.6);
    EXPECT_FLOAT_EQ(flight->Fly(), 0);
    EXPECT_TRUE(flight->Player->activeSelf());
    EXPECT_TRUE(flight->PlayerHunter->activeSelf());
    EXPECT_TRUE(flight->gunMesh->enabled());
    EXPECT_FALSE(flight->poseMesh->activeSelf());
    EXPECT_FALSE(flight->transitionCamera->activeSelf());
    EXPECT_FALSE(flyRig->activeSelf());
    EXPECT_FALSE(flight->transitionMusic->isPlaying());
    EXPECT_FALSE(flight->IsHovering());
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(Locked());
    // The opacity fades out after the landing, so it reaches 0 later than the checks above.
    room.Run(1.0);
    EXPECT_FLOAT_EQ(flight->Opacity(), 0);
}

// The room goes back to the lobby while phones are in their flight onto the
// map: wherever a flight is, it lands there and then, and what was still to
// come of it changes nothing afterwards.
class FlightUnderLobbyResetTest : public MatchFixture {
protected:
    void SetUp() override { ASSERT_TRUE(Open({"Ava", "Ben", "Cai"})); }

    GameplayManager* Gameplay(engine::World& phone) { return Find<GameplayManager>(phone); }
    // Both groups must be fully back. One of them still faded or not taking touches is enough to
    // count as hidden.
    bool InterfaceShown(engine::World& phone) {
        GameplayManager* gameplay = Gameplay(phone);
        for (const ui::CanvasGroup* group : {gameplay->GameCanvaGroup.Get(), gameplay->UsernamesCanvaGroup.Get()})
            if (group->alpha() != 1 || !group->interactable() || !group->blocksRaycasts()) return false;
        return true;
    }
    std::string Look(engine::World& phone) {
        return room.In(phone, [&] {
            const render::VolumeProfile* look = render::Volume::ActiveProfile(phone);
            return look ? look->name : std::string("none");
        });
    }
    // Each phone carries its player's name, so the world's own name finds the player that belongs
    // to it.
    PlayerSpawner* Me(engine::World& phone) { return room.PlayerNamed(phone, phone.name()); }
    TransitionManager* Flight(engine::World& phone) { return Me(phone)->GetTransitionManager(); }

    // A client the hiders' move has sent flying.
    engine::World* Flyer() {
        engine::World* flyer = nullptr;
        room.RunUntil(
            [&] {
                // Starts at 1 to skip the host. A hidden interface is the sign of take-off, and
                // the room stops running as soon as one is seen, so the times in the table count
                // from there. The result is null if nobody flies within 10 seconds.
                for (std::size_t i = 1; i < room.phones.size() && !flyer; ++i)
                    if (!InterfaceShown(*room.phones[i])) flyer = room.phones[i];
                return flyer != nullptr;
            },
            10);
        return flyer;
    }

    void ExpectOnTheGround(engine::World& phone) {
        SCOPED_TRACE(phone.name());
        EXPECT_TRUE(InterfaceShown(phone));
        EXPECT_EQ(Look(phone), "GameLook");
        TransitionManager* flight = Flight(phone);
        EXPECT_FALSE(flight->transitionCamera->activeSelf());
        EXPECT_FALSE(flight->transitionAnimator->gameObject()->activeSelf());
        EXPECT_FALSE(flight->transitionMusic->isPlaying());
        EXPECT_FALSE(flight->IsHovering());
        EXPECT_EQ(flight->Fly(), 0);
        EXPECT_EQ(flight->Opacity(), 0);
        EXPECT_TRUE(flight->Player->activeSelf());
        EXPECT_TRUE(flight->gunMesh->enabled());
        EXPECT_FALSE(Me(phone)->IsMapMoveTransitionLocked());
        // The lock is checked on the phone and on the host, since releasing it on one side only
        // would still leave the player stuck.
        EXPECT_FALSE(HostCopy(phone.name())->IsMapMoveTransitionLocked());
        EXPECT_LT(HostCopy(phone.name())->transform()->position().z, 50);  // in the lobby, not on the map
    }
};

TEST_F(FlightUnderLobbyResetTest, AResetAnywhereInTheFlightLandsEveryPhoneAndWhatWasLeftOfItChangesNothing) {
    // Seconds after take-off (teleport at 0.5, the end's delay of 0.75, a
    // landing of 1.5), and what the flyer shows then.
    const struct {
        const char* when;
        double after;
        bool onTheMap;
        const char* look;
    } cases[] = {
        {"waiting for its teleport", 0.1, false, "TransitionLook"},
        {"in the delay before it lands", 0.9, true, "TransitionLook"},
        {"landing", 1.6, true, "GameLook"},
    };
    // The three cases share one room, so each also proves that the reset before it left a lobby
    // from which a new match can start.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        ASSERT_TRUE(StartMatch(1, 30, 60));
        engine::World* flyer = Flyer();
        ASSERT_NE(flyer, nullptr);
        // The end falls due at 0.5 + 0.75 = 1.25 and the landing finishes at 2.75. So 0.1 is
        // before the teleport, 0.9 is within the delay and 1.6 is during the landing.
        room.Run(c.after);
        ASSERT_EQ(Look(*flyer), c.look);
        ASSERT_TRUE(Flight(*flyer)->transitionCamera->activeSelf());
        ASSERT_EQ(HostCopy(flyer->name())->transform()->position().z > 50, c.onTheMap);

        ASSERT_TRUE(room.In(Host(), [&] { return Gameplay(Host())->TryResetRoomToLobby(); }));
        // Too short for the flight to finish by itself, since even the latest case only gets to
        // 1.6 + 0.3 = 1.9 of 2.75. If the phones are down, the reset landed them.
        room.Run(0.3);
        for (engine::World* phone : room.phones) ExpectOnTheGround(*phone);

        // Posed in the lobby, the flyer keeps its pose through what its
        // flight would still have done (its end, its landing, the release).
        room.In(*flyer, [&] { room.PlayerPart<NetworkPoseSync>(*flyer, flyer->name())->RequestPose(1); });
        // Longer than the 2.75 seconds of a whole flight, so any step still pending would have run
        // by now.
        room.Run(3.0);
        // The slot read back is one higher than the number requested: 1 gives 2 here, and 2 gives
        // 3 in the next test.
        EXPECT_EQ(room.PlayerPart<NetworkPoseSync>(Host(), flyer->name())->PoseSlot(), 2);
        ExpectOnTheGround(*flyer);
    }
}

// A lock-release request when no lock is held (late, after the lobby reset
// released it) changes nothing: the player keeps its pose and its motion.
TEST_F(FlightUnderLobbyResetTest, ALockReleaseWithNoLockHeldChangesNothing) {
    engine::World& ben = Phone(1);
    room.In(ben, [&] { room.PlayerPart<NetworkPoseSync>(ben, "Ben")->RequestPose(2); });
    room.Run(1.0);
    ASSERT_EQ(room.PlayerPart<NetworkPoseSync>(Host(), "Ben")->PoseSlot(), 3);
    // Sent from Ben's own phone for his own player, so the missing lock is the only reason for it
    // to have no effect.
    room.In(ben, [&] { Me(ben)->RPC_RequestEndMapMoveTransitionLock(); });
    room.Run(0.5);
    EXPECT_EQ(room.PlayerPart<NetworkPoseSync>(Host(), "Ben")->PoseSlot(), 3);
    EXPECT_FALSE(HostCopy("Ben")->IsMapMoveTransitionLocked());
}

}  // namespace
}  // namespace hs
