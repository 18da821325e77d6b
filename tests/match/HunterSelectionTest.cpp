/*
 * Checks how hunters are picked: volunteers standing in the zone first, in order of entry, then
 * other players to fill the number asked for. Players are teleported on the host and the room is
 * run briefly so that the zone notices them. The selection is then called directly, or reached
 * through a whole match countdown. The later tests cover players who leave, clients that must not
 * select, and rounds that follow one another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "match/HuntersSelectorHandler.h"
#include "match/MapPlayerMover.h"
#include "player/ThirdPersonController.h"
#include "scenes/GameScenes.h"
#include "tests/match/MatchFixture.h"

namespace hs {
namespace {

TEST(HunterCountTest, AtLeastOneHiderIsAlwaysLeft) {
    struct Case {
        int requested, lobby, expected;
    };
    // The request is held between 0 and one less than the lobby: 5 of 3 gives 2, 16 of 16 gives
    // 15, and -1 gives 0. A lone player gives 0, since a single hunter would leave no hider.
    const Case cases[] = {{5, 3, 2}, {1, 1, 0}, {0, 5, 0}, {-1, 5, 0}, {3, 16, 3}, {16, 16, 15}, {1, 2, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(HuntersSelectorHandler::CalculateTargetHunterCount(c.requested, c.lobby), c.expected)
            << c.requested << " of " << c.lobby;
}

// Four phones in the lobby; the volunteers' zone is the scene's.
class HunterSelectionTest : public MatchFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(Open({"Ava", "Ben", "Cai", "Dina"}));
        selector = Find<HuntersSelectorHandler>(Host());
        board = Find<WhiteBoardNetwork>(Host());
        // The zone's place is read from the scene, so the tests still work if the selector is
        // moved.
        zone = room.In(Host(), [&] { return selector->transform()->position(); });
    }

    // The short run after the teleport lets the zone see the player come or go. It also makes the
    // order of Place calls the order of entry.
    void Place(const std::string& name, Vector3 at) {
        room.In(Host(), [&] { return HostCopy(name)->TeleportCurrentControllerTo(at, Quaternion::identity); });
        room.Run(0.1);
    }
    // The wanted number goes onto the board first, because the selector reads it from there. The
    // names come back in the order of selection.
    std::vector<std::string> Select(int hunters) {
        return room.In(Host(), [&] {
            board->UpdateBoardNumberOfHunters(hunters);
            std::vector<std::string> names;
            for (PlayerSpawner* p : selector->GetSelectedHuntersHostOnly(board)) names.push_back(p->PlayerName());
            return names;
        });
    }

    HuntersSelectorHandler* selector = nullptr;
    WhiteBoardNetwork* board = nullptr;
    Vector3 zone;
};

TEST_F(HunterSelectionTest, VolunteersComeFirstInTheOrderTheyEntered) {
    Place("Cai", zone);
    // Ben stands 0.8 to the side, so the two do not share one spot but both are inside the zone.
    Place("Ben", zone + Vector3(0.8f, 0, 0));
    EXPECT_EQ(Select(1), (std::vector<std::string>{"Cai"}));
    EXPECT_EQ(Select(2), (std::vector<std::string>{"Cai", "Ben"}));
    // One who walked out before the selection is not preferred.
    Place("Cai", zone + Vector3(6, 0, 0));
    EXPECT_EQ(Select(1), (std::vector<std::string>{"Ben"}));
}

TEST_F(HunterSelectionTest, WithoutVolunteersTheHuntersAreDistinctPlayersOfTheRoom) {
    // With four players, at most three can be hunters, so a request for 9 gives 3. No volunteer is
    // there, so who is picked is left open and only number and distinctness are checked.
    for (int request : {1, 2, 3, 9}) {
        const std::vector<std::string> picked = Select(request);
        EXPECT_EQ(static_cast<int>(picked.size()), std::min(request, 3)) << request;
        EXPECT_EQ(std::set<std::string>(picked.begin(), picked.end()).size(), picked.size()) << request;
    }
}

TEST_F(HunterSelectionTest, AVolunteerWhoLeftTheRoomLeavesTheListAndTheMap) {
    Place("Ben", zone);
    // Makes sure Ben really was listed. Otherwise the empty list further down would prove nothing.
    ASSERT_TRUE(room.In(Host(), [&] { return selector->IsPlayerInsideHostOnly(HostCopy("Ben")); }));
    const net::PlayerRef ben = RefOf("Ben");
    // The leave is marked as intended before Ben goes, so the host removes him instead of keeping
    // his place for a reconnect.
    room.In(Host(), [&] { room.Flow(Host()).MarkPlayerIntentionalLeave(ben); return 0; });
    room.In(Phone(1), [&] { return room.Flow(Phone(1)).ReturnToMainMenuWithLoading(0); });
    ASSERT_TRUE(room.RunUntil([&] { return HostCopy("Ben") == nullptr; }, 10));
    room.Run(0.1);
    EXPECT_TRUE(room.In(Host(), [&] { return selector->GetPlayersInsideHostOnly().empty(); }));
    // A newcomer in the zone is listed afresh.
    Place("Dina", zone);
    EXPECT_EQ(Select(1), (std::vector<std::string>{"Dina"}));
}

TEST_F(HunterSelectionTest, OffTheHostNothingIsListedOrSelected) {
    Place("Ben", zone);
    room.In(Phone(1), [&] {
        auto* clientSelector = Phone(1).FindObjectOfType<HuntersSelectorHandler>(true);
        // Ben is in the zone at this moment, so an empty list comes from the phone not being the
        // host.
        EXPECT_TRUE(clientSelector->GetPlayersInsideHostOnly().empty());
        EXPECT_TRUE(clientSelector->GetSelectedHuntersHostOnly(Phone(1).FindObjectOfType<WhiteBoardNetwork>()).empty());
        return 0;
    });
}

// After a match's pick nothing watches the zone; once the room is back in
// the lobby it is watched again, so of two volunteers who walk in during
// the next round's countdown the first comes first, whether the room came
// back through the lobby reset or its state alone.
TEST_F(HunterSelectionTest, AfterAMatchTheNextCountdownsFirstVolunteerComesFirst) {
    auto* mover = Find<MapPlayerMover>(Host());
    auto* gameplay = Find<GameplayManager>(Host());
    // Compares network objects, not names, and also requires that there is exactly one hunter.
    auto hunterIs = [&](const std::string& name) {
        return room.In(Host(), [&] {
            return mover->Hunters().size() == 1 && mover->Hunters()[0].Get() == HostCopy(name)->Object();
        });
    };
    auto backToTheLobby = [&](bool fullReset) {
        room.In(Host(), [&] {
            if (fullReset) EXPECT_TRUE(gameplay->TryResetRoomToLobby());
            else gameplay->NetWrite().CurrentGameState = GameState::Lobby;
            return 0;
        });
        room.Run(4);  // every flight over
        // All three are moved out, including last round's volunteer, so that whoever enters next
        // counts as a new entry.
        for (const char* name : {"Ben", "Cai", "Dina"}) Place(name, zone + Vector3(6, 0, 0));
    };
    // Each way back is tried with both orders of entry. A pick that followed some fixed player
    // order would pass one of the two and fail the other.
    const struct {
        bool fullReset;
        const char* first;
        const char* second;
    } cases[] = {{true, "Dina", "Cai"}, {true, "Cai", "Dina"}, {false, "Dina", "Cai"}, {false, "Cai", "Dina"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fullReset ? "lobby reset, " : "state alone, ") + c.first + " first");
        Place("Ben", zone);
        ASSERT_TRUE(StartMatch(1, 30, 60));
        room.Run(GameScenes::SelectingHuntersSeconds + 0.5);
        EXPECT_TRUE(hunterIs("Ben"));
        backToTheLobby(c.fullReset);
        ASSERT_TRUE(StartMatch(1, 30, 60));
        // The waits and the 0.1 s inside each Place add up to 1 + 0.1 + 1 + 0.1 + (S - 2) = S +
        // 0.2, with S the selecting time. The check therefore comes just after the pick, and both
        // players enter well before it.
        room.Run(1);
        Place(c.first, zone);
        room.Run(1);
        Place(c.second, zone + Vector3(0.8f, 0, 0));
        room.Run(GameScenes::SelectingHuntersSeconds - 2);
        EXPECT_TRUE(hunterIs(c.first));
        backToTheLobby(true);
    }
}

// The move onto a map holds its players by Refs: one who leaves during the
// pre-teleport wait is skipped and the others still arrive and are released.
TEST_F(HunterSelectionTest, APlayerWhoLeavesDuringTheMoveIsSkipped) {
    ASSERT_TRUE(StartMatch(1, 30, 60));
    room.Run(GameScenes::SelectingHuntersSeconds + 0.1);  // the hiders' move has begun
    auto* mover = Find<MapPlayerMover>(Host());
    // These raw pointers are only compared later, not followed, so it does not matter what happens
    // to the objects meanwhile.
    const std::vector<net::NetworkObject*> hunters = room.In(Host(), [&] {
        std::vector<net::NetworkObject*> out;
        for (const auto& h : mover->Hunters()) out.push_back(h.Get());
        return out;
    });
    ASSERT_EQ(hunters.size(), 1u);
    std::string leaver;
    // Takes the last of the three who is not the hunter: Dina, or Cai if Dina hunts. Ava is not
    // considered, because she is the host that has to carry on the move.
    for (const char* name : {"Ben", "Cai", "Dina"})
        if (HostCopy(name)->Object() != hunters[0]) leaver = name;
    // The lock shows the leaver is part of the move already under way, so the disconnect below
    // really falls in the middle of it.
    ASSERT_TRUE(room.In(Host(), [&] { return HostCopy(leaver)->IsMapMoveTransitionLocked(); }));
    const net::PlayerRef ref = RefOf(leaver);
    room.In(Host(), [&] { room.Flow(Host()).Runner()->Disconnect(ref); return 0; });
    ASSERT_TRUE(room.RunUntil([&] { return HostCopy(leaver) == nullptr; }, 2));
    room.Run(3);  // the end delay, then the flight lands
    for (const auto& ref2 : room.In(Host(), [] { return PlayerSpawner::ActiveSpawners(); })) {
        PlayerSpawner* p = ref2.Get();
        // The list holds references, and one whose player is gone gives null. The hunter is passed
        // over because this move is for the hiders.
        if (!p || p->Object() == hunters[0]) continue;
        EXPECT_FALSE(room.In(Host(), [&] { return p->IsMapMoveTransitionLocked(); })) << p->PlayerName();
        // The lobby lies around the origin and the map near z = 100, so more than 80 means the
        // player has landed on the map.
        EXPECT_GT(room.In(Host(), [&] { return p->CurrentController()->transform()->position().z; }), 80) << p->PlayerName();
    }
}

}  // namespace
}  // namespace hs
