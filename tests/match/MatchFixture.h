/*
 * Gives match tests a simulated room of phones and short helpers to act on one phone's world or
 * read from it. Work goes through room.In, which enters that phone's world so that calls such as
 * MapsManager::Instance() find the right objects. Tests change match state on the host, then run
 * the room so that the other phones catch up. Open has to succeed first, because the other helpers
 * rely on the phones it creates.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ToastMessage.h"
#include "match/GameResultManager.h"
#include "match/GameplayManager.h"
#include "match/MapsManager.h"
#include "match/MatchPhaseChain.h"
#include "match/TimerManager.h"
#include "match/WhiteBoardNetwork.h"
#include "platform/net/NetworkRunner.h"
#include "tests/support/GameRoomOnSim.h"
#include "tests/support/PhoneAdServices.h"

namespace hs {

// A room of phones on the game's scenes with the match's objects at hand.
class MatchFixture : public ::testing::Test {
protected:
    // Returns the outcome instead of asserting, since a fatal gtest assertion leaves only the
    // function it stands in; SetUp wraps the call in ASSERT_TRUE to stop the test.
    bool Open(const std::vector<std::string>& names) { return room.OpenRoom(names); }

    engine::World& Phone(std::size_t i) { return *room.phones[i]; }
    engine::World& Host() { return room.Host(); }

    template <class T>
    T* Find(engine::World& world) {
        return room.In(world, [&] { return world.FindObjectOfType<T>(true); });
    }

    // The phone's headless ads and store, as the main job gives every phone.
    using PhoneServices = testing::PhoneAdServices;
    PhoneServices InstallServices(engine::World& world) {
        return room.In(world, [&] { return PhoneServices::Install(world); });
    }

    // The host's start as its settings panel makes it.
    bool StartMatch(int hunters, float waitSeconds, float searchSeconds, int map = 0,
                    const std::string& mode = "Basic") {
        engine::World& host = Host();
        return room.In(host, [&] {
            // The hunter count and mode are on the board before the first timer starts. If the
            // game state refuses the start, the function returns false with no map confirmed and
            // no timer running.
            auto* board = host.FindObjectOfType<WhiteBoardNetwork>();
            board->UpdateBoardNumberOfHunters(hunters);
            board->UpdateBoardGameModeText(mode, "");
            if (!host.FindObjectOfType<GameplayManager>()->TrySetGameInProgress()) return false;
            MapsManager::Instance()->ConfirmMapForEveryone(map);
            auto* timers = host.FindObjectOfType<TimerManager>();
            // Both durations are set before the chain begins, as later phases follow without
            // another call from here. StartMatch(1, 2, 3) gives one hunter, a 2 s wait and a 3 s
            // search; SelectingHunters keeps its own duration.
            timers->SetTimerDurationById(MatchPhaseChain::HuntersAreComming, waitSeconds);
            timers->SetTimerDurationById(MatchPhaseChain::GameplaySearch, searchSeconds);
            timers->StartTimerById(MatchPhaseChain::SelectingHunters);
            return true;
        });
    }

    // How many of the phone's toasts read `text` exactly.
    int ToastsWith(engine::World& world, const std::string& text) {
        return room.In(world, [&] {
            int n = 0;
            // A toast without a text object adds 0, as does one whose raw text, markup included,
            // differs.
            for (ToastMessage* toast : world.FindObjectsOfType<ToastMessage>())
                n += toast->_messageText && toast->_messageText->text() == text ? 1 : 0;
            return n;
        });
    }

    GameState StateOn(engine::World& world) { return Find<GameplayManager>(world)->CurrentGameState(); }

    int CountRole(engine::World& world, PlayerEnsemble role) {
        return room.In(world, [&] {
            // Counts this phone's own copies, so a client's result shows what has reached it.
            // Spectators are left out even though they still have a role.
            int n = 0;
            for (const auto& p : PlayerSpawner::ActiveSpawners())
                if (p && p->NetworkedLifeState() == PlayerLifeState::Alive && p->NetworkedPlayerState() == role) ++n;
            return n;
        });
    }

    // The host's copy of the player named `name`.
    PlayerSpawner* HostCopy(const std::string& name) { return room.PlayerNamed(Host(), name); }
    // The result of HostCopy is used unchecked, so the name must belong to a player in the room.
    net::PlayerRef RefOf(const std::string& name) { return HostCopy(name)->InputAuthority(); }
    int HostTick() { return room.In(Host(), [&] { return room.Flow(Host()).Runner()->Tick(); }); }

    testing::GameRoomOnSim room;
};

}  // namespace hs
