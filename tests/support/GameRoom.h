#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/World.h"
#include "platform/net/DropReason.h"
#include "platform/tasks/Task.h"
#include "tests/support/SimPhones.h"

namespace hs::testsupport {

// The phones of SimPhones in a GoogleTest fixture: each added phone is
// signed in, and a wait that times out fails the test. Tests run code in
// one phone's World with In, and read outcomes (who sees whom, where a
// phone is, what its runner dropped and why) instead of log text.
class GameRoom : public SimPhones {
public:
    GameRoom();
    ~GameRoom();

    // A phone in the main menu with its network ready, named `userName`.
    engine::World& AddPhone(const std::string& userName);

    // A private room of phones with these names: the first hosts, the others
    // join by code, and it answers once every phone sees every player.
    std::vector<engine::World*> Open(const std::vector<std::string>& userNames);

    // Back to the main menu through the game's leave, with its overlay gone,
    // the room's runner gone and the menu's fresh lobby runner in place.
    bool Leave(engine::World& phone);
    // In the main menu with its lobby runner in the session lobby.
    bool MainMenuNetworkReady(engine::World& phone);

    // What the phone's runner dropped since it started, by reason and in
    // all; 0 without a runner.
    std::uint64_t Dropped(engine::World& phone, net::DropReason reason);
    std::uint64_t Dropped(engine::World& phone);
    // What the cloud dropped, by reason.
    std::uint64_t CloudDropped(net::DropReason reason) { return cloud().DroppedMessages(reason); }

    // The task's result, or T{} when it failed or did not end.
    template <class T>
    T Await(engine::World& phone, tasks::Task<T> task, double seconds = 10) {
        return SimPhones::Await(phone, std::move(task), seconds).value_or(T{});
    }

    net::LocalCloud& cloud() { return SimPhones::cloud.cloud(); }
};

}  // namespace hs::testsupport
