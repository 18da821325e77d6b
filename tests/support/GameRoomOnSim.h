#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/mobile/IdentityServiceHeadless.h"
#include "platform/net/NetworkCloud.h"
#include "player/PlayerSpawner.h"
#include "rooms/FusionRoomFlow.h"
#include "scenes/GameScenes.h"
#include "scenes/GameWorld.h"

namespace hs::testing {

// A room of phones built from the game's own scenes on one in-process
// cloud: the first phone hosts a private room, the others join it by its
// code. Code for one phone runs in that phone's World (In).
class GameRoomOnSim {
public:
    static constexpr double Frame = 1.0 / 60.0;

    explicit GameRoomOnSim(net::LocalCloudSettings settings = {}) : cloud(sim, settings) {}

    engine::World& AddPhone(const std::string& userName) {
        engine::World& world = cloud.AddWorld(userName);
        // Kept quiet; a test reads what it needs from the captures.
        logs.push_back(std::make_unique<LogCapture>(world.logger()));
        auto identity = std::make_shared<mobile::IdentityServiceHeadless>(sim.clock(), mobile::IdentitySettings{"room"});
        if (phones.empty()) cloud.cloud().SetIdentityVerifier(identity->Signer());
        GameWorld::Prepare(world, identity);
        engine::WorldScope scope(world);
        world.playerPrefs().SetString("UserName", userName);
        world.LoadScene(GameScenes::MainMenu);
        phones.push_back(&world);
        return world;
    }

    static FusionRoomFlow& Flow(engine::World& world) {
        engine::WorldScope scope(world);
        return *FusionRoomFlow::Instance();
    }

    template <class F>
    auto In(engine::World& world, F&& f) {
        engine::WorldScope scope(world);
        return f();
    }

    template <class T>
    std::optional<T> Await(engine::World& world, tasks::Task<T> task, double seconds = 10) {
        if (!sim.RunUntil([&] { return task.IsCompleted(); }, seconds, Frame)) return std::nullopt;
        engine::WorldScope scope(world);
        if (!task.IsCompletedSuccessfully()) return std::nullopt;
        return task.Result();
    }

    bool RunUntil(const std::function<bool()>& done, double seconds) { return sim.RunUntil(done, seconds, Frame); }
    void Run(double seconds) {
        const double until = sim.clock().NowSeconds() + seconds;
        sim.RunUntil([&] { return sim.clock().NowSeconds() >= until - 1e-9; }, seconds + 1, Frame);
    }

    // Signs every phone in, hosts on the first, joins the rest, and waits
    // until every phone sees every player named and its overlay gone.
    bool OpenRoom(const std::vector<std::string>& names) {
        for (const std::string& name : names) AddPhone(name);
        for (engine::World* phone : phones) {
            auto ready = Await(*phone, In(*phone, [&] { return Flow(*phone).EnsureMainMenuNetworkReady(); }));
            if (!ready || !*ready) return false;
        }
        engine::World& host = *phones.front();
        auto code = Await(host, In(host, [&] { return Flow(host).CreateRoom("Den", 16, publicRoom); }));
        if (!code || !*code) return false;
        roomCode = publicRoom ? In(host, [&] { return Flow(host).Runner()->SessionInfo().Name(); }) : **code;
        for (std::size_t i = 1; i < phones.size(); ++i)
            if (!JoinRoom(*phones[i])) return false;
        return RunUntil([&] { return AllSeeEveryone(); }, 15);
    }

    // A phone that joins the open room later.
    bool JoinLate(const std::string& name) {
        engine::World& phone = AddPhone(name);
        auto ready = Await(phone, In(phone, [&] { return Flow(phone).EnsureMainMenuNetworkReady(); }));
        if (!ready || !*ready || !JoinRoom(phone)) return false;
        return RunUntil([&] { return AllSeeEveryone(); }, 15);
    }

    bool JoinRoom(engine::World& phone) {
        if (publicRoom && !RunUntil([&] { return Listed(phone); }, 10)) return false;
        auto joined = Await(phone, In(phone, [&] {
            return publicRoom ? Flow(phone).JoinPublicRoomByName(roomCode) : Flow(phone).JoinRoomByCode(roomCode);
        }));
        return joined && *joined;
    }

    // The phone's room list shows the open room.
    bool Listed(engine::World& phone) {
        engine::WorldScope scope(phone);
        for (const auto& listed : Flow(phone).Sessions().AvailableRooms())
            if (listed.Name() == roomCode) return true;
        return false;
    }

    bool AllSeeEveryone() {
        for (engine::World* phone : phones) {
            engine::WorldScope scope(*phone);
            FusionRoomFlow& flow = *FusionRoomFlow::Instance();
            if (flow.loadingCanvasHandler && flow.loadingCanvasHandler->gameObject()->activeInHierarchy()) return false;
            std::size_t named = 0;
            for (const auto& spawner : PlayerSpawner::ActiveSpawners())
                if (spawner && spawner->IsNetworkObjectValid() && !spawner->RequestedPlayerName().empty()) ++named;
            if (named != phones.size()) return false;
        }
        return true;
    }

    // The phone's own World's copy of the player named `name`.
    PlayerSpawner* PlayerNamed(engine::World& world, const std::string& name) {
        engine::WorldScope scope(world);
        for (const auto& spawner : PlayerSpawner::ActiveSpawners())
            if (spawner && spawner->IsNetworkObjectValid() && spawner->PlayerName() == name) return spawner.Get();
        return nullptr;
    }

    // A part on that copy, or none without the player.
    template <class T>
    T* PlayerPart(engine::World& world, const std::string& name) {
        PlayerSpawner* spawner = PlayerNamed(world, name);
        return spawner ? In(world, [&] { return spawner->GetComponent<T>(); }) : nullptr;
    }

    engine::World& Host() { return *phones.front(); }

    engine::testing::Sim sim;
    net::testing::SimCloud cloud;
    std::vector<engine::World*> phones;
    std::vector<std::unique_ptr<LogCapture>> logs;
    std::string roomCode;
    // OpenRoom lists the room; the others join it from their room lists.
    bool publicRoom = false;
};

}  // namespace hs::testing
