/*
 * Plays one full round on three phones and checks that each goes from the lobby through selection,
 * waiting, search, result and reveal back to the lobby. Before the round, listeners on each
 * phone's timers, GameResultManager and GameplayManager append short strings to that phone's Seen
 * record. The test then advances the room to moments inside the phases to check maps, roles and
 * freezing, and compares the records at the end. The listeners have to be attached before
 * StartMatch, or the first events would be missing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "match/GameResultManager.h"
#include "match/GameplayManager.h"
#include "match/MapsManager.h"
#include "match/MatchPhaseChain.h"
#include "match/TimerManager.h"
#include "match/WhiteBoardNetwork.h"
#include "tests/match/MatchFixture.h"

namespace hs {
namespace {

// What one phone saw of the match, in order.
struct Seen {
    std::vector<std::string> events;
    std::vector<std::string> Of(const std::string& prefix) const {
        std::vector<std::string> out;
        // rfind with position 0 can match only at the start of the string, so Of("result") returns
        // "result HidersWin" but not an event that merely contains the word. The order of events
        // is kept.
        for (const auto& e : events)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }
};

class MatchRoundTest : public MatchFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(Open({"Ava", "Ben", "Cai"}));
        for (engine::World* phone : room.phones) Watch(*phone);
    }

    void Watch(engine::World& world) {
        room.In(world, [&] {
            // operator[] creates the phone's record. Later insertions into a std::map do not move
            // existing elements, so the pointer held by the listeners stays valid while the other
            // phones are added.
            Seen* seen = &this->seen[world.name()];
            TimerManager* timers = world.FindObjectOfType<TimerManager>();
            for (auto& timer : timers->timers) {
                // The listeners capture their own copy of the id, so they do not depend on the
                // timer element or the loop variable.
                std::string id = timer.timerId;
                timer.onTimerStart.AddListener([seen, id] { seen->events.push_back("start " + id); });
                timer.onTimerFinished.AddListener([seen, id] { seen->events.push_back("end " + id); });
            }
            auto* result = world.FindObjectOfType<GameResultManager>();
            result->onRoundResult.AddListener(
                [seen](GameplayRoundResult r) { seen->events.push_back("result " + ToString(r)); });
            result->ReturnedToLobby.AddListener([seen] { seen->events.push_back("return"); });
            world.FindObjectOfType<GameplayManager>()->OnReturnToLobby.AddListener(
                [seen] { seen->events.push_back("lobby"); });
            return 0;
        });
    }

    std::map<std::string, Seen> seen;
};

TEST_F(MatchRoundTest, ARoundTheHidersOutlastGoesFromLobbyToResultToLobbyOnEveryPhone) {
    ASSERT_TRUE(StartMatch(1, 2, 3));
    EXPECT_EQ(StateOn(room.Host()), GameState::GameInProgress);
    // Checked without running the room: the host changes the room's published state within the
    // start itself.
    EXPECT_EQ(room.Flow(room.Host()).CurrentRoomGameState(), GameState::GameInProgress);

    // Selection (5 s) then the hiders are on the map; the hunter waits.
    room.Run(5.8);
    // 5.8 s is 0.8 s into the 2 s wait. The map is already visible, yet no phone counts a hunter,
    // because the role is not given out when the selection phase ends.
    for (engine::World* phone : room.phones) {
        EXPECT_EQ(room.In(*phone, [] { return MapsManager::Instance()->CurrentVisibleMapIndex(); }), 0) << phone->name();
        EXPECT_EQ(CountRole(*phone, PlayerEnsemble::Hunter), 0) << phone->name();
    }
    // The hunters' wait (2 s), then the search.
    room.Run(2.5);
    // 5.8 + 2.5 = 8.3 s, which is past the end of the wait at 7 s and before the search ends at
    // about 10 s.
    for (engine::World* phone : room.phones) EXPECT_EQ(CountRole(*phone, PlayerEnsemble::Hunter), 1) << phone->name();

    // Time runs out with hiders alive: they win and stand frozen for the reveal.
    ASSERT_TRUE(room.RunUntil([&] { return seen["Cai"].Of("result").size() == 1; }, 10));
    // Cai having heard the result does not prove that the frozen flags have arrived on each phone,
    // so the room runs a little longer.
    room.Run(0.1);
    for (engine::World* phone : room.phones) {
        // Comparing the two conditions checks both directions: hiders must be frozen and the
        // hunter must not be.
        room.In(*phone, [&] {
            for (const auto& p : PlayerSpawner::ActiveSpawners())
                EXPECT_EQ(p->IsRevealFrozen(), p->NetworkedPlayerState() == PlayerEnsemble::Hider) << phone->name();
            return 0;
        });
    }
    // The host's state and a client's event can arrive at different moments, so the wait needs
    // both; 20 s is only the upper limit.
    ASSERT_TRUE(room.RunUntil([&] { return StateOn(room.Host()) == GameState::Lobby && seen["Cai"].Of("lobby").size() == 1; }, 20));
    for (engine::World* phone : room.phones)
        room.In(*phone, [&] {
            for (const auto& p : PlayerSpawner::ActiveSpawners()) EXPECT_FALSE(p->IsRevealFrozen()) << phone->name();
            return 0;
        });
    // The result falls between the end of the search and the start of the reveal, and "return"
    // comes before "lobby".
    const std::vector<std::string> expected{"start SelectingHunters", "end SelectingHunters",
                                            "start HuntersAreComming", "end HuntersAreComming",
                                            "start GameplaySearch",  "end GameplaySearch",
                                            "result HidersWin",      "start RevealOtherHiders",
                                            "end RevealOtherHiders", "return",
                                            "lobby"};
    // On the host the chain's own listeners run before a watcher's, so its
    // next phase starts before the watcher hears the last one end; clients
    // hear the messages in the order the host sent them.
    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    for (engine::World* phone : room.phones) {
        // Sorting drops the order but keeps duplicates, so a missing or repeated event fails on
        // the host too. The clients are then also held to the exact order.
        EXPECT_EQ(sorted(seen[phone->name()].events), sorted(expected)) << phone->name();
        if (phone != &room.Host()) {
            EXPECT_EQ(seen[phone->name()].events, expected) << phone->name();
        }
    }
    for (engine::World* phone : room.phones) {
        EXPECT_EQ(StateOn(*phone), GameState::Lobby) << phone->name();
        // All three are alive hiders again, so the hunter's role was reset along with the state.
        EXPECT_EQ(CountRole(*phone, PlayerEnsemble::Hider), 3) << phone->name();
        EXPECT_EQ(room.In(*phone, [] { return MapsManager::Instance()->CurrentVisibleMapIndex(); }), -1);
        // Each phone keeps the count in its own preferences; 1 means the round was counted once
        // there, not once per phone in the room.
        EXPECT_EQ(room.In(*phone, [&] { return phone->playerPrefs().GetInt(GameResultManager::CompletedGamesCountKey); }), 1);
    }
    EXPECT_EQ(room.Flow(room.Host()).CurrentRoomGameState(), GameState::Lobby);
}

}  // namespace
}  // namespace hs
