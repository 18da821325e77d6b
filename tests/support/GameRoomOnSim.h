#pragma once

#include <string>
#include <vector>

#include "platform/engine/World.h"
#include "platform/net/NetworkCloud.h"
#include "scenes/GameScenes.h"
#include "scenes/GameWorld.h"
#include "tests/support/SimPhones.h"

namespace hs::testing {

// A room of phones built from the game's own scenes on one in-process
// cloud: the first phone hosts a room, the others join it by its code or,
// for a public room, from their room lists. Code for one phone runs in that
// phone's World (In); waits answer whether they ended (Await, RunUntil).
class GameRoomOnSim : public testsupport::SimPhones {
public:
    explicit GameRoomOnSim(net::LocalCloudSettings settings = {}) : SimPhones(settings) {}

    // Signs every phone in, hosts on the first, joins the rest, and waits
    // until every phone sees every player named and its overlay gone.
    bool OpenRoom(const std::vector<std::string>& names) {
        for (const std::string& name : names) AddPhone(name);
        for (engine::World* phone : phones)
            if (!SignIn(*phone)) return false;
        engine::World& host = Host();
        auto code = Create(host, publicRoom);
        if (!code) return false;
        roomCode = publicRoom ? In(host, [&] { return Flow(host).Runner()->SessionInfo().Name(); }) : *code;
        for (std::size_t i = 1; i < phones.size(); ++i)
            if (!JoinRoom(*phones[i])) return false;
        return RunUntil([&] { return AllSeeEveryone(); }, 15);
    }

    // A phone that joins the open room later.
    bool JoinLate(const std::string& name) {
        engine::World& phone = AddPhone(name);
        if (!SignIn(phone) || !JoinRoom(phone)) return false;
        return RunUntil([&] { return AllSeeEveryone(); }, 15);
    }

    bool JoinRoom(engine::World& phone) {
        return publicRoom ? JoinFromList(phone, roomCode, 10) : JoinByCode(phone, roomCode);
    }

    // The phone's room list shows the open room.
    using SimPhones::Listed;
    bool Listed(engine::World& phone) { return Listed(phone, roomCode); }

    bool AllSeeEveryone() {
        for (engine::World* phone : phones) {
            if (OverlayShown(*phone)) return false;
            engine::WorldScope scope(*phone);
            std::size_t named = 0;
            for (const auto& spawner : PlayerSpawner::ActiveSpawners())
                if (spawner && spawner->IsNetworkObjectValid() && !spawner->RequestedPlayerName().empty()) ++named;
            if (named != phones.size()) return false;
        }
        return true;
    }

    engine::World& Host() { return *phones.front(); }

    std::string roomCode;
    // OpenRoom lists the room; the others join it from their room lists.
    bool publicRoom = false;
};

}  // namespace hs::testing
