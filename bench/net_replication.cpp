#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Sim.h"
#include "platform/net/NetworkCloud.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/NetworkTemplateTable.h"

namespace {

using namespace hs;
using namespace hs::net;

struct PlayerBlock {
    std::uint32_t words[200];
};

class BenchPlayer final : public NetworkBehaviourWithState<PlayerBlock> {};

// A host and 15 clients (16 players), one 200-word player object each.
struct Room {
    engine::testing::Sim sim;
    testing::SimCloud simCloud{sim};
    std::shared_ptr<NetworkTemplateTable> templates = std::make_shared<NetworkTemplateTable>();
    std::vector<engine::World*> worlds;
    std::vector<NetworkRunner*> runners;
    std::vector<BenchPlayer*> players;  // on the host

    Room() {
        NetworkPrefabRef prefab = templates->Register(engine::ObjectTemplate("Player", [](engine::GameObject& root) {
            root.AddComponent<NetworkObject>();
            root.AddComponent<BenchPlayer>();
        }));
        for (int i = 0; i < 16; ++i) {
            engine::World& world = simCloud.AddWorld("peer" + std::to_string(i));
            NetworkTemplateTable::Install(world, templates);
            engine::WorldScope scope(world);
            NetworkRunner* runner = world.CreateGameObject("Runner")->AddComponent<NetworkRunner>();
            StartGameArgs args;
            args.GameMode = i == 0 ? GameMode::Host : GameMode::Client;
            args.SessionName = "Bench";
            args.PlayerCount = 16;
            auto start = runner->StartGame(args);
            sim.RunUntil([&] { return start.IsCompleted(); }, 5);
            worlds.push_back(&world);
            runners.push_back(runner);
        }
        engine::WorldScope scope(*worlds[0]);
        for (int p = 1; p <= 16; ++p) {
            NetworkObject* o = runners[0]->Spawn(prefab, {}, Quaternion::identity, PlayerRef{p});
            players.push_back(o->gameObject()->GetComponent<BenchPlayer>());
        }
        sim.StepFrames(30);
    }
};

// The host's frame that runs one network tick and sends every client its
// changes; `changed` words of each player block change every tick.
void BM_HostTickReplication16Players(benchmark::State& state) {
    Room room;
    const int changed = static_cast<int>(state.range(0));
    engine::World& host = *room.worlds[0];
    std::vector<int> peers;
    for (std::size_t i = 1; i < room.runners.size(); ++i) peers.push_back(room.runners[i]->CloudPeerId());
    auto bytesToClients = [&] {
        std::uint64_t total = 0;
        for (int id : peers) total += room.simCloud.cloud().BytesSentTo(id);
        return total;
    };
    std::uint64_t bytesBefore = bytesToClients();
    std::uint32_t value = 1;
    std::int64_t ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            engine::WorldScope scope(host);
            for (BenchPlayer* p : room.players)
                for (int w = 0; w < changed; ++w) p->NetWrite().words[w] = value;
        }
        ++value;
        room.sim.clock().AdvanceSeconds(1.0 / 60);
        state.ResumeTiming();
        host.RunFrame();
        state.PauseTiming();
        room.simCloud.cloud().Pump();
        for (std::size_t i = 1; i < room.worlds.size(); ++i) {
            room.worlds[i]->RunFrame();
            room.simCloud.cloud().Pump();
        }
        ++ticks;
        state.ResumeTiming();
    }
    double perClientPerTick = static_cast<double>(bytesToClients() - bytesBefore) /
                              static_cast<double>(peers.size()) / static_cast<double>(std::max<std::int64_t>(1, ticks));
    state.counters["bytes_per_client_per_tick"] = perClientPerTick;
}
BENCHMARK(BM_HostTickReplication16Players)->Arg(0)->Arg(10)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
