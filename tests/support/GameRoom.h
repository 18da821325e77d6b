#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/net/DropReason.h"
#include "platform/net/NetworkCloud.h"
#include "platform/tasks/Task.h"
#include "rooms/FusionRoomFlow.h"

namespace hs::testsupport {

// Phones on one in-process cloud, each its own World with the game's own
// scenes, signed in with the headless identity service that the cloud
// verifies, and brought into rooms the way the menus do: the host creates
// one, the others join it by its code or from the list. Tests run code in
// one phone's World with In, and read outcomes (who sees whom, where a
// phone is, what its runner dropped and why) instead of log text.
class GameRoom {
public:
    GameRoom();
    ~GameRoom();
    GameRoom(const GameRoom&) = delete;
    GameRoom& operator=(const GameRoom&) = delete;

    // A phone in the main menu with its network ready, named `userName`.
    engine::World& AddPhone(const std::string& userName);

    // The host's room: its code ("" for a public one), or none when the
    // start failed.
    std::optional<std::string> Create(engine::World& host, bool isPublic = false, int maxPlayers = 16,
                                      const std::string& roomName = "Den");
    bool JoinByCode(engine::World& phone, const std::string& code);
    // Waits until the public room shows in the phone's list, then joins it.
    bool JoinFromList(engine::World& phone, const std::string& roomName = "Den");
    // A private room of phones with these names: the first hosts, the others
    // join by code, and it answers once every phone sees every player.
    std::vector<engine::World*> Open(const std::vector<std::string>& userNames);

    // Back to the main menu through the game's leave, with its overlay gone,
    // the room's runner gone and the menu's fresh lobby runner in place.
    bool Leave(engine::World& phone);
    // In the main menu, holding no room (a lobby runner may be up already).
    bool InMainMenu(engine::World& phone);
    // In the main menu with its lobby runner in the session lobby.
    bool MainMenuNetworkReady(engine::World& phone);
    // The player names the phone's room shows, sorted.
    std::vector<std::string> NamesSeenBy(engine::World& phone);
    bool OverlayShown(engine::World& phone);

    // What the phone's runner dropped since it started, by reason and in
    // all; 0 without a runner.
    std::uint64_t Dropped(engine::World& phone, net::DropReason reason);
    std::uint64_t Dropped(engine::World& phone);
    // What the cloud dropped, by reason.
    std::uint64_t CloudDropped(net::DropReason reason) { return cloud().DroppedMessages(reason); }

    static FusionRoomFlow& Flow(engine::World& phone);

    template <class F>
    auto In(engine::World& phone, F&& f) {
        engine::WorldScope scope(phone);
        return f();
    }
    // Steps the Sim until the task ends (at most `seconds`); its result, or
    // T{} when it failed or did not end.
    template <class T>
    T Await(engine::World& phone, tasks::Task<T> task, double seconds = 10) {
        EXPECT_TRUE(sim.RunUntil([&] { return task.IsCompleted(); }, seconds));
        engine::WorldScope scope(phone);
        return task.IsCompletedSuccessfully() ? task.Result() : T{};
    }
    bool RunUntil(const std::function<bool()>& done, double seconds = 5) { return sim.RunUntil(done, seconds); }

    net::LocalCloud& cloud() { return simCloud.cloud(); }

    engine::testing::Sim sim;
    net::testing::SimCloud simCloud{sim};

private:
    bool verifierSet_ = false;
};

}  // namespace hs::testsupport
