/*
 * Checks the match operations of PlayerSpawner: the caught delay, the reveal freeze, the map move
 * lock, the shot ray and the choice of spectating targets. Most tests call them on the host's
 * copies, where a change can be read back at once without running the room. The tests that call
 * from a client's phone run the room before looking at the host's copy, since a request needs time
 * to arrive.
 */
#include <gtest/gtest.h>

#include "player/ThirdPersonController.h"
#include "tests/match/MatchFixture.h"

namespace hs {
namespace {

// The player object's match operations on the host's copies.
class PlayerMatchStateTest : public MatchFixture {
protected:
    void SetUp() override { ASSERT_TRUE(Open({"Ava", "Ben", "Cai"})); }

    template <class F>
    auto OnHost(F&& f) {
        return room.In(Host(), std::forward<F>(f));
    }
};

TEST_F(PlayerMatchStateTest, ACaughtDelayIsForAnAliveHiderNotYetCaught) {
    OnHost([&] {
        PlayerSpawner* ben = HostCopy("Ben");
        PlayerSpawner* cai = HostCopy("Cai");
        // This only starts the 3 s delay. The room does not run inside this block, so Ben stays
        // pending for the checks that follow.
        EXPECT_TRUE(ben->TryStartCaughtDelay(3, GameplayMode::Basic));
        EXPECT_FALSE(ben->TryStartCaughtDelay(3, GameplayMode::Basic));  // already pending
        EXPECT_FALSE(ben->TrySetRevealFrozen(true));                     // pending: no freeze
        EXPECT_TRUE(ben->TrySetRevealFrozen(false));                     // unfreezing always
        // Cai is still alive here, so the refusals below come from the role alone.
        cai->TrySetPlayerEnsemble(PlayerEnsemble::Hunter);
        EXPECT_FALSE(cai->TryStartCaughtDelay(3, GameplayMode::Basic));
        EXPECT_FALSE(cai->TrySetRevealFrozen(true));
        cai->TrySetSpectator();
        EXPECT_FALSE(cai->TryStartCaughtDelay(3, GameplayMode::Basic));
        return 0;
    });
}

TEST_F(PlayerMatchStateTest, AZeroDelayCatchesAtOnceAndChecksTheWin) {
    struct Case {
        GameplayMode mode;
        float delay;
        PlayerLifeState life;
        PlayerEnsemble role;
    };
    // In Basic the caught hider becomes a spectator and keeps the Hider role; in Infection he
    // stays alive and turns hunter. The delays 0 and -2 both catch within the call, so a negative
    // delay acts like zero.
    const Case cases[] = {{GameplayMode::Basic, 0, PlayerLifeState::Spectator, PlayerEnsemble::Hider},
                          {GameplayMode::Infection, -2, PlayerLifeState::Alive, PlayerEnsemble::Hunter}};
    for (const Case& c : cases) {
        OnHost([&] {
            // Both cases share one room. Without resetting the players and the result, the second
            // case would start from the first one's roles and its HuntersWin.
            for (const char* n : {"Ava", "Ben", "Cai"}) HostCopy(n)->ForceResetForLobby({}, Quaternion::identity);
            auto* gameplay = Host().FindObjectOfType<GameplayManager>();
            auto* result = Host().FindObjectOfType<GameResultManager>();
            result->TryResetForLobby();
            gameplay->TrySetGameInProgress();
            // With Ava as hunter and Cai as spectator, Ben is the one alive hider left, so
            // catching him decides the round. The roles are set before monitoring starts.
            HostCopy("Ava")->TrySetPlayerEnsemble(PlayerEnsemble::Hunter);
            HostCopy("Cai")->TrySetSpectator();
            result->StartMonitoringRound();
            PlayerSpawner* ben = HostCopy("Ben");
            EXPECT_TRUE(ben->TryStartCaughtDelay(c.delay, c.mode));
            EXPECT_FALSE(ben->IsPendingCaught());
            EXPECT_EQ(ben->NetworkedLifeState(), c.life);
            EXPECT_EQ(ben->NetworkedPlayerState(), c.role);
            // Ben was the last hider either way.
            EXPECT_EQ(result->CurrentRoundResult(), GameplayRoundResult::HuntersWin);
            return 0;
        });
    }
}

TEST_F(PlayerMatchStateTest, OffTheHostEveryOperationIsRefused) {
    // This is Ben's own phone acting on his own player: owning the player is not enough, as these
    // changes belong to the host.
    room.In(Phone(1), [&] {
        PlayerSpawner* ben = room.PlayerNamed(Phone(1), "Ben");
        EXPECT_FALSE(ben->TryStartCaughtDelay(3, GameplayMode::Basic));
        EXPECT_FALSE(ben->TrySetSpectator());
        EXPECT_FALSE(ben->TrySetRevealFrozen(true));
        EXPECT_FALSE(ben->TrySetCountsAsHunterForSpectating(true));
        EXPECT_FALSE(ben->TryBeginMapMoveTransitionLock());
        EXPECT_FALSE(ben->ForceResetForLobby({}, Quaternion::identity));
        return 0;
    });
    // Gives a change that slipped through time to reach the host before its copy is checked.
    room.Run(0.2);
    EXPECT_EQ(OnHost([&] { return HostCopy("Ben")->NetworkedLifeState(); }), PlayerLifeState::Alive);
}

TEST_F(PlayerMatchStateTest, TheOwnersEndOfTheMapMoveReleasesItsLock) {
    OnHost([&] { return HostCopy("Ben")->TryBeginMapMoveTransitionLock(); });
    room.Run(0.2);
    // The map move lock also counts for the general movement check; the checks below read the
    // specific lock.
    EXPECT_TRUE(OnHost([&] { return HostCopy("Ben")->IsMovementLocked(); }));
    // Cai cannot release Ben's lock; Ben can.
    room.In(Phone(2), [&] { room.PlayerNamed(Phone(2), "Ben")->RequestEndMapMoveTransitionLock(); return 0; });
    // The request is decided on the host, so the room must run before the lock can show whether it
    // was accepted.
    room.Run(0.2);
    EXPECT_TRUE(OnHost([&] { return HostCopy("Ben")->IsMapMoveTransitionLocked(); }));
    room.In(Phone(1), [&] { room.PlayerNamed(Phone(1), "Ben")->RequestEndMapMoveTransitionLock(); return 0; });
    room.Run(0.2);
    EXPECT_FALSE(OnHost([&] { return HostCopy("Ben")->IsMapMoveTransitionLocked(); }));
}

TEST_F(PlayerMatchStateTest, AnAimRayFromTooFarAwayFallsBackToTheCharactersOwnAim) {
    OnHost([&] {
        PlayerSpawner* ava = HostCopy("Ava");
        ava->TeleportCurrentControllerTo(Vector3(0, 0, 0), Quaternion::identity);
        // Read after the teleport, and raised by the same 0.9 that is passed to TryGetShotRay, so
        // it equals the origin expected from the fallback.
        const Vector3 origin = ava->CurrentController()->transform()->position() + Vector3(0, 0.9f, 0);
        PlayerNetworkInput input;
        input.HasAimRay = true;
        input.AimRayDirection = Vector3(1, 0, 0);
        Ray ray;
        // At 24.9 units the origin sent with the input is used unchanged. At 26 it is dropped, but
        // the call still returns true with a ray from the character.
        input.AimRayOrigin = origin + Vector3(0, 0, 24.9f);
        EXPECT_TRUE(ava->TryGetShotRay(0.9f, input, ray));
        EXPECT_EQ(ray.origin, input.AimRayOrigin);
        input.AimRayOrigin = origin + Vector3(0, 0, 26);
        EXPECT_TRUE(ava->TryGetShotRay(0.9f, input, ray));
        EXPECT_EQ(ray.origin, origin);
        // The direction sent with the input is dropped together with its origin, not combined with
        // the fallback origin.
        EXPECT_NE(ray.direction(), Vector3(1, 0, 0));
        return 0;
    });
}

TEST_F(PlayerMatchStateTest, SpectatingTargetsAreTheOtherAlivePlayersInPlayerOrder) {
    OnHost([&] {
        HostCopy("Cai")->TrySetSpectator();
        std::vector<PlayerSpawner*> targets;
        std::vector<std::string> names;
        PlayerSpawner::GetAliveSpectatingTargets(HostCopy("Cai"), targets);
        for (PlayerSpawner* p : targets) names.push_back(p->PlayerName());
        EXPECT_EQ(names, (std::vector<std::string>{"Ava", "Ben"}));
        // Only names is cleared. targets still holds Ava and Ben from the first call, so getting
        // just Ben shows that GetAliveSpectatingTargets replaces the list's contents.
        names.clear();
        PlayerSpawner::GetAliveSpectatingTargets(HostCopy("Ava"), targets);
        for (PlayerSpawner* p : targets) names.push_back(p->PlayerName());
        // Ava is left out as the viewer and Cai as a spectator.
        EXPECT_EQ(names, (std::vector<std::string>{"Ben"}));
        EXPECT_FALSE(PlayerSpawner::IsValidSpectatingTarget(nullptr, HostCopy("Ava")));
        EXPECT_NE(HostCopy("Ben")->GetSpectatingTargetTransform(), nullptr);
        return 0;
    });
}

}  // namespace
}  // namespace hs
