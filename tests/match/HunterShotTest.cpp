/*
 * Fires shots on the host and checks who is hit, when the next shot is allowed, and what a catch
 * leads to. Shoot builds an aim ray and hands it straight to ResolveHunterShot, and a listener
 * stores each resolved shot in shots. Players have to be placed before firing, and time has to
 * pass between two shots for the cooldown. Results that follow a catch appear only after its delay
 * of about three seconds.
 */
#include <gtest/gtest.h>

#include "tests/match/MatchFixture.h"

namespace hs {
namespace {

// Shots on the Burger Joint map (its origin at z = 100): a hunter at the
// west side aims north along a clear lane; the counter stands in the middle.
class HunterShotTest : public MatchFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(Open({"Ava", "Ben", "Cai", "Dina"}));
        room.In(Host(), [&] {
            gameplay = Host().FindObjectOfType<GameplayManager>();
            gameplay->OnHunterShotResolved.AddListener([this](GameplayManager::ShotRecord r) { shots.push_back(r); });
            // The match is set in progress directly and not through a countdown, so shots are
            // allowed as soon as Ava is made a hunter.
            EXPECT_TRUE(gameplay->TrySetGameInProgress());
            MapsManager::Instance()->ConfirmMapForEveryone(0);
            return 0;
        });
        room.Run(0.2);
        SetRole("Ava", PlayerEnsemble::Hunter);
    }

    void SetRole(const std::string& name, PlayerEnsemble role) {
        room.In(Host(), [&] { return HostCopy(name)->TrySetPlayerEnsemble(role); });
    }
    void Place(const std::string& name, Vector3 at) {
        room.In(Host(), [&] { return HostCopy(name)->TeleportCurrentControllerTo(at, Quaternion::identity); });
    }
    void SetMode(const std::string& mode) {
        room.In(Host(), [&] {
            Host().FindObjectOfType<WhiteBoardNetwork>()->UpdateBoardGameModeText(mode, "");
            return 0;
        });
    }

    // Ava fires from where she stands towards `target` (both at chest height).
    void Shoot(Vector3 from, Vector3 target) {
        // Only the ray's origin is raised by 0.9, while its direction comes from the two ground
        // points, so the ray stays level. From z = 96 to z = 104 the difference is (0, 0, 8),
        // which gives (0, 0, 1). The two points must differ, or there is no direction.
        room.In(Host(), [&] {
            PlayerNetworkInput input;
            input.HasAimRay = true;
            input.AimRayOrigin = from + Vector3(0, 0.9f, 0);
            input.AimRayDirection = (target - from).normalized();
            gameplay->ResolveHunterShot(HostCopy("Ava"), input);
            return 0;
        });
    }

    bool Pending(const std::string& name) { return room.In(Host(), [&] { return HostCopy(name)->IsPendingCaught(); }); }

    // All three points share x = -10 and lie 4 apart, so a shot at the far one has to pass through
    // the near one first.
    const Vector3 hunterAt{-10, 0, 96};
    const Vector3 laneNear{-10, 0, 100};
    const Vector3 laneFar{-10, 0, 104};
    GameplayManager* gameplay = nullptr;
    std::vector<GameplayManager::ShotRecord> shots;
};

// The same shot is fired each time and only Ben, in the middle, changes. Cai is caught only when
// Ben does not count as an obstacle.
TEST_F(HunterShotTest, TheFirstAlivePlayerOnTheLaneDecidesTheShot) {
    struct Case {
        const char* what;
        PlayerEnsemble nearRole;
        bool nearIsSpectator;
        bool farCaught;
        bool nearCaught;
    };
    const Case cases[] = {
        {"a spectator in front does not block", PlayerEnsemble::Hider, true, true, false},
        {"a hunter in front takes the shot", PlayerEnsemble::Hunter, false, false, false},
        {"a hider in front is the one caught", PlayerEnsemble::Hider, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        room.In(Host(), [&] {
            // The first case leaves Cai waiting to be caught, and 0.6 s is too short for that to
            // end. Without the reset, the second case would still see him pending.
            for (const char* n : {"Ben", "Cai"}) HostCopy(n)->ForceResetForLobby(Vector3(0, 0, 0), Quaternion::identity);
            return 0;
        });
        SetRole("Ben", c.nearRole);
        if (c.nearIsSpectator) room.In(Host(), [&] { return HostCopy("Ben")->TrySetSpectator(); });
        Place("Ava", hunterAt);
        Place("Ben", laneNear);
        Place("Cai", laneFar);
        room.Run(0.6);  // past the cooldown
        Shoot(hunterAt, laneFar);
        EXPECT_EQ(Pending("Cai"), c.farCaught);
        EXPECT_EQ(Pending("Ben"), c.nearCaught);
    }
}

TEST_F(HunterShotTest, ScenerySwallowsTheShotButTheShotIsStillRecorded) {
    Place("Ava", Vector3(0, 0, 100));
    Place("Ben", Vector3(0, 0, 106));  // behind the counter
    Shoot(Vector3(0, 0, 100), Vector3(0, 0, 106));
    // A shot stopped by the counter still uses the trigger, so one record must arrive, with nobody
    // named as hit.
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(shots[0].hit.IsNone());
    EXPECT_FALSE(Pending("Ben"));
}

TEST_F(HunterShotTest, TheCooldownPassesAtExactlyHalfASecond) {
    Place("Ava", hunterAt);
    Place("Ben", Vector3(-10, 0, 120));  // out of every wall's way: a miss into the north wall
    Shoot(hunterAt, laneNear);
    ASSERT_EQ(shots.size(), 1u);
    // The tick is read right after the shot, without running the room in between, so it is the
    // tick the cooldown counts from.
    const int first = HostTick();
    // 29 ticks later (0.483 s) the press is ignored; at 30 (0.5 s) it fires.
    while (HostTick() < first + 29) room.sim.Step(room.Frame);
    // Confirms the loop stopped exactly on the tick. If a frame advanced several ticks, it could
    // overshoot and the edge would not be tested.
    ASSERT_EQ(HostTick(), first + 29);
    Shoot(hunterAt, laneNear);
    EXPECT_EQ(shots.size(), 1u);
    room.sim.Step(room.Frame);
    ASSERT_EQ(HostTick(), first + 30);
    Shoot(hunterAt, laneNear);
    EXPECT_EQ(shots.size(), 2u);
}

TEST_F(HunterShotTest, NoShotOutsideAMatchOrFromAHider) {
    Place("Ava", hunterAt);
    Place("Ben", laneNear);
    // Ava stands right in front of Ben with a clear lane, so her role is the only thing that can
    // refuse the shot.
    room.In(Host(), [&] { return HostCopy("Ava")->TrySetPlayerEnsemble(PlayerEnsemble::Hider); });
    Shoot(hunterAt, laneNear);
    EXPECT_TRUE(shots.empty());
    // With the hunter role back, the ended match is the one reason left for the second shot to be
    // refused.
    SetRole("Ava", PlayerEnsemble::Hunter);
    room.In(Host(), [&] { return gameplay->TrySetGameEnded(); });
    Shoot(hunterAt, laneNear);
    EXPECT_TRUE(shots.empty());
    EXPECT_FALSE(Pending("Ben"));
}

TEST_F(HunterShotTest, ACaughtHiderBecomesASpectatorInBasicAndAHunterInInfection) {
    for (const char* mode : {"Basic", "Infection"}) {
        SCOPED_TRACE(mode);
        SetMode(mode);
        // After the Basic round Ben is a spectator, and a shot would pass through him. The reset
        // makes him an alive hider again for Infection.
        room.In(Host(), [&] { return HostCopy("Ben")->ForceResetForLobby(Vector3(0, 0, 0), Quaternion::identity); });
        Place("Ava", hunterAt);
        Place("Ben", laneNear);
        room.Run(0.6);
        Shoot(hunterAt, laneNear);
        ASSERT_TRUE(Pending("Ben"));
        // Hit again while pending: announced, no second delay.
        room.Run(0.6);
        Shoot(hunterAt, laneNear);
        // The record still names who was hit but says that no new catch began.
        EXPECT_FALSE(shots.back().caughtStarted);
        EXPECT_FALSE(shots.back().hit.IsNone());
        // The second hit came 0.6 s after the first. If it had started the three seconds again,
        // Ben would still be pending until about 3.6 s.
        room.Run(2.6);  // 3.2 s after the first hit
        EXPECT_FALSE(Pending("Ben"));
        auto [life, role] = room.In(Host(), [&] {
            return std::pair(HostCopy("Ben")->NetworkedLifeState(), HostCopy("Ben")->NetworkedPlayerState());
        });
        if (std::string(mode) == "Basic") {
            // In Basic only the life state is checked. In Infection both matter, as Ben has to be
            // alive and also on the other side.
            EXPECT_EQ(life, PlayerLifeState::Spectator);
        } else {
            EXPECT_EQ(life, PlayerLifeState::Alive);
            EXPECT_EQ(role, PlayerEnsemble::Hunter);
        }
    }
}

TEST_F(HunterShotTest, CatchingTheLastHiderWinsTheRoundForTheHunters) {
    room.In(Host(), [&] {
        // With Cai and Dina as spectators, Ben is the last alive hider. This is set up before
        // monitoring starts, so the round is watched from that point.
        for (const char* n : {"Cai", "Dina"}) HostCopy(n)->TrySetSpectator();
        Host().FindObjectOfType<GameResultManager>()->StartMonitoringRound();
        return 0;
    });
    Place("Ava", hunterAt);
    Place("Ben", laneNear);
    Shoot(hunterAt, laneNear);
    // The hit alone does not decide the round. At 2.9 s Ben is still pending and there is no
    // result, and at 3.1 s the catch is complete and the hunters have won.
    room.Run(2.9);
    EXPECT_EQ(Find<GameResultManager>(Host())->CurrentRoundResult(), GameplayRoundResult::None);
    room.Run(0.2);
    EXPECT_EQ(Find<GameResultManager>(Host())->CurrentRoundResult(), GameplayRoundResult::HuntersWin);
    EXPECT_EQ(StateOn(Host()), GameState::GameEnded);
    // Six seconds later everyone is back in the lobby.
    room.Run(5.8);
    // The win falls at about 3.0 s after the shot. At 8.9 s the ended state still stands, and at
    // 9.3 s the six seconds are over.
    EXPECT_EQ(StateOn(Host()), GameState::GameEnded);
    room.Run(0.4);
    for (engine::World* phone : room.phones) EXPECT_EQ(StateOn(*phone), GameState::Lobby) << phone->name();
    // All four count as hiders again: the hunter, the caught player and both spectators.
    EXPECT_EQ(CountRole(Host(), PlayerEnsemble::Hider), 4);
}

}  // namespace
}  // namespace hs
