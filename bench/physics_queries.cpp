#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "rooms/FusionSpawnPoint.h"
#include "scenes/GameScenes.h"

// What the host asks of physics each tick, on the lobby's geometry with 16
// player capsules standing on the spawn ring.
namespace {

using namespace hs;
using physics::CharacterController;
using physics::Collider;
using physics::Physics;
using physics::QueryTriggerInteraction;
using physics::RaycastHit;

constexpr float kTick = 1.0f / 60;

struct Lobby {
    engine::testing::Sim sim;
    engine::World& world = sim.AddWorld("host");
    engine::WorldScope scope{world};
    std::vector<CharacterController*> players;

    Lobby() {
        GameScenes::Register(world);
        world.LoadScene(GameScenes::Lobby);
        for (FusionSpawnPoint* point : world.FindObjectsOfType<FusionSpawnPoint>()) {
            auto* player = world.CreateGameObject("Player")->AddComponent<CharacterController>();
            player->transform()->SetPosition(point->transform()->position() + Vector3::up * 0.1f);
            player->SetRadius(0.4f);
            player->SetCenter({0, 1, 0});
            player->Move({0, -0.2f, 0});
            players.push_back(player);
        }
    }

    // A player's walk this tick: round the ring, pressed to the ground.
    Vector3 Step(int player, int tick) const {
        float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(player * 7 + tick) / 240;
        return Vector3(std::cos(angle), 0, std::sin(angle)) * (4 * kTick) + Vector3(0, -2 * kTick, 0);
    }
};

// The attach check's ground ray, 0.5 m down from each player.
void BM_GroundRaycast16(benchmark::State& state) {
    Lobby lobby;
    std::array<RaycastHit, 8> hits;
    for (auto _ : state) {
        int total = 0;
        for (CharacterController* p : lobby.players)
            total += Physics::RaycastNonAlloc(p->transform()->position() + Vector3::up * 0.3f, Vector3::down, hits,
                                              0.5f, Physics::AllLayers, QueryTriggerInteraction::Ignore);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_GroundRaycast16);

// The hunter's shot: a 0.12 m sphere swept 100 m across the room, every hit.
void BM_ShotSphereCastAll(benchmark::State& state) {
    Lobby lobby;
    std::array<RaycastHit, 32> hits;
    for (auto _ : state) {
        int count = Physics::SphereCastNonAlloc({0, 1.5f, -6}, 0.12f, {0, 0, 1}, hits, 100);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_ShotSphereCastAll);

// The stand-up check of each player: a capsule cast all upward from inside
// its own capsule.
void BM_StandUpCapsuleCastAll16(benchmark::State& state) {
    Lobby lobby;
    std::array<RaycastHit, 8> hits;
    for (auto _ : state) {
        int total = 0;
        for (CharacterController* p : lobby.players) {
            Vector3 at = p->transform()->position() + Vector3::up * 1.2f;
            total += Physics::CapsuleCastNonAlloc(at, at, 0.25f, Vector3::up, hits, 1.02f, Physics::AllLayers,
                                                  QueryTriggerInteraction::Ignore);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_StandUpCapsuleCastAll16);

// The wall test of each player: an overlap sphere of 0.6 m.
void BM_WallOverlap16(benchmark::State& state) {
    Lobby lobby;
    std::array<Collider*, 8> found;
    for (auto _ : state) {
        int total = 0;
        for (CharacterController* p : lobby.players)
            total += Physics::OverlapSphereNonAlloc(p->transform()->position() + Vector3::up, 0.6f, found,
                                                    Physics::AllLayers, QueryTriggerInteraction::Ignore);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_WallOverlap16);

// Each player's capsule moved one tick's walk.
void BM_ControllerMove16(benchmark::State& state) {
    Lobby lobby;
    int tick = 0;
    for (auto _ : state) {
        for (int i = 0; i < 16; ++i) lobby.players[i]->Move(lobby.Step(i, tick));
        ++tick;
    }
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_ControllerMove16);

// Each player's capsule pressed down where it stands, as a character at rest
// is every tick; one in four walks, so the rest see a neighbour move.
void BM_ControllerRest16(benchmark::State& state) {
    Lobby lobby;
    int tick = 0;
    for (auto _ : state) {
        for (int i = 0; i < 16; ++i)
            lobby.players[i]->Move(i % 4 == 0 ? lobby.Step(i, tick) : Vector3(0, -2 * kTick, 0));
        ++tick;
    }
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_ControllerRest16);

// One host tick's physics for 16 players: move, ground ray, wall overlap and
// stand-up check each.
void BM_HostTick16(benchmark::State& state) {
    Lobby lobby;
    std::array<RaycastHit, 8> hits;
    std::array<Collider*, 8> found;
    int tick = 0;
    for (auto _ : state) {
        int total = 0;
        for (int i = 0; i < 16; ++i) {
            CharacterController* p = lobby.players[i];
            p->Move(lobby.Step(i, tick));
            Vector3 feet = p->transform()->position();
            total += Physics::RaycastNonAlloc(feet + Vector3::up * 0.3f, Vector3::down, hits, 0.5f,
                                              Physics::AllLayers, QueryTriggerInteraction::Ignore);
            total += Physics::OverlapSphereNonAlloc(feet + Vector3::up, 0.6f, found, Physics::AllLayers,
                                                    QueryTriggerInteraction::Ignore);
            Vector3 head = feet + Vector3::up * 1.2f;
            total += Physics::CapsuleCastNonAlloc(head, head, 0.25f, Vector3::up, hits, 1.02f, Physics::AllLayers,
                                                  QueryTriggerInteraction::Ignore);
        }
        ++tick;
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_HostTick16)->Unit(benchmark::kMicrosecond);

}  // namespace
