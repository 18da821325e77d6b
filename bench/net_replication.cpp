#include <benchmark/benchmark.h>

#include <chrono>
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

constexpr int kPeers = 16;

// A host and 15 clients (16 players), one 200-word player object each. With
// `jitter`, every hop has 30 ms of latency and up to 20 ms of jitter, so
// clients acknowledge different ticks and state arrives out of order.
struct Room {
    engine::testing::Sim sim;
    // The relay's budget per peer is not what is measured: at 200 changed
    // words the state fanned out to 15 clients is far past it.
    testing::SimCloud simCloud{sim, LocalCloudSettings{.RelayBytesPerSecond = 1 << 30}};
    std::shared_ptr<NetworkTemplateTable> templates = std::make_shared<NetworkTemplateTable>();
    std::vector<engine::World*> worlds;
    std::vector<NetworkRunner*> runners;
    std::vector<BenchPlayer*> players;  // on the host

    explicit Room(bool jitter) {
        NetworkPrefabRef prefab = templates->Register(engine::ObjectTemplate("Player", [](engine::GameObject& root) {
            root.AddComponent<NetworkObject>();
            root.AddComponent<BenchPlayer>();
        }));
        for (int i = 0; i < kPeers; ++i) {
            engine::World& world = simCloud.AddWorld("peer" + std::to_string(i));
            NetworkTemplateTable::Install(world, templates);
            engine::WorldScope scope(world);
            NetworkRunner* runner = world.CreateGameObject("Runner")->AddComponent<NetworkRunner>();
            StartGameArgs args;
            args.GameMode = i == 0 ? GameMode::Host : GameMode::Client;
            args.SessionName = "Bench";
            args.PlayerCount = kPeers;
            auto start = runner->StartGame(args);
            sim.RunUntil([&] { return start.IsCompleted(); }, 5);
            worlds.push_back(&world);
            runners.push_back(runner);
        }
        {
            engine::WorldScope scope(*worlds[0]);
            for (int p = 1; p <= kPeers; ++p) {
                NetworkObject* o = runners[0]->Spawn(prefab, {}, Quaternion::identity, PlayerRef{p});
                players.push_back(o->gameObject()->GetComponent<BenchPlayer>());
            }
        }
        if (jitter) simCloud.cloud().Faults = LinkFaults{0.03, 0.02, 0, 0, 0};
        sim.StepFrames(60);
    }
};

enum class Part { Host, Relay, Client };

// One network tick per iteration: `changed` words of each player block
// change, the host runs its frame, the cloud relays, every client runs its
// frame (decoding and applying state). Only `part` is timed: the host's
// frame, the cloud's pump of what the host sent, or one client's frame.
void RunReplication(benchmark::State& state, Part part) {
    const int changed = static_cast<int>(state.range(0));
    Room room(state.range(1) != 0);
    LocalCloud& cloud = room.simCloud.cloud();
    engine::World& host = *room.worlds[0];
    const int hostPeer = room.runners[0]->CloudPeerId();
    std::vector<int> clients;
    for (std::size_t i = 1; i < room.runners.size(); ++i) clients.push_back(room.runners[i]->CloudPeerId());
    auto bytesToClients = [&] {
        std::uint64_t total = 0;
        for (int id : clients) total += cloud.BytesSentTo(id);
        return total;
    };
    const std::uint64_t toClientsBefore = bytesToClients();
    const std::uint64_t fromHostBefore = cloud.BytesSentFrom(hostPeer);
    using Clock = std::chrono::steady_clock;
    auto timed = [](auto&& work) {
        auto start = Clock::now();
        work();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    std::uint32_t value = 1;
    std::int64_t ticks = 0;
    for (auto _ : state) {
        {
            engine::WorldScope scope(host);
            for (BenchPlayer* p : room.players)
                for (int w = 0; w < changed; ++w) p->NetWrite().words[w] = value;
        }
        ++value;
        room.sim.clock().AdvanceSeconds(1.0 / 60);
        double hostSeconds = timed([&] { host.RunFrame(); });
        double relaySeconds = timed([&] { cloud.Pump(); });
        double clientSeconds = 0;
        for (std::size_t i = 1; i < room.worlds.size(); ++i) {
            clientSeconds += timed([&] { room.worlds[i]->RunFrame(); });
            cloud.Pump();
        }
        switch (part) {
            case Part::Host: state.SetIterationTime(hostSeconds); break;
            case Part::Relay: state.SetIterationTime(relaySeconds); break;
            case Part::Client: state.SetIterationTime(clientSeconds / static_cast<double>(clients.size())); break;
        }
        ++ticks;
    }
    const double perTick = 1.0 / static_cast<double>(std::max<std::int64_t>(1, ticks));
    state.counters["bytes_per_client_per_tick"] = static_cast<double>(bytesToClients() - toClientsBefore) /
                                                  static_cast<double>(clients.size()) * perTick;
    // State a client could not apply (a baseline it no longer holds): 0.
    std::uint64_t notApplied = 0;
    for (std::size_t i = 1; i < room.runners.size(); ++i) notApplied += room.runners[i]->DroppedMessages(DropReason::Malformed);
    state.counters["state_not_applied"] = static_cast<double>(notApplied);
    state.counters["host_upload_per_tick"] = static_cast<double>(cloud.BytesSentFrom(hostPeer) - fromHostBefore) * perTick;
}

void BM_HostFrame16Players(benchmark::State& state) { RunReplication(state, Part::Host); }
void BM_RelayPump16Players(benchmark::State& state) { RunReplication(state, Part::Relay); }
void BM_ClientFrame16Players(benchmark::State& state) { RunReplication(state, Part::Client); }

void ReplicationArgs(benchmark::internal::Benchmark* b) {
    b->ArgsProduct({{0, 10, 200}, {0, 1}})->ArgNames({"changed", "jitter"})->UseManualTime();
    b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_HostFrame16Players)->Apply(ReplicationArgs);
BENCHMARK(BM_RelayPump16Players)->Apply(ReplicationArgs);
BENCHMARK(BM_ClientFrame16Players)->Apply(ReplicationArgs);

}  // namespace
