#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/mobile/IdentityServiceHeadless.h"
#include "platform/net/NetworkCloud.h"
#include "platform/net/NetworkRunner.h"
#include "player/CeilingDetector.h"
#include "player/PlayerSpawner.h"
#include "player/ThirdPersonController.h"
#include "rooms/FusionRoomFlow.h"
#include "scenes/GameNetworkTemplates.h"
#include "scenes/GameScenes.h"
#include "scenes/GameWorld.h"
#include "scenes/LobbyGeometry.h"

namespace {

using namespace hs;
using B = PlayerInputButton;

constexpr int kCharacters = 16;
constexpr float kTick = 1.0f / 60.0f;

// A host in its lobby with 16 characters on the lobby's scenery: the host's
// own and 15 more spawned beside it.
struct LobbyHost {
    engine::testing::Sim sim;
    net::testing::SimCloud cloud{sim};
    engine::World* world = nullptr;
    std::vector<ThirdPersonController*> controllers;
    std::vector<CeilingDetector*> ceilings;

    LobbyHost() {
        world = &cloud.AddWorld("Host");
        auto identity = std::make_shared<mobile::IdentityServiceHeadless>(sim.clock(), mobile::IdentitySettings{"bench"});
        cloud.cloud().SetIdentityVerifier(identity->Signer());
        GameWorld::Prepare(*world, identity);
        engine::WorldScope scope(*world);
        world->LoadScene(GameScenes::MainMenu);
        FusionRoomFlow* flow = FusionRoomFlow::Instance();
        auto ready = flow->EnsureMainMenuNetworkReady();
        sim.RunUntil([&] { return ready.IsCompleted(); }, 10);
        auto create = flow->CreateRoom("Bench", 16, false);
        sim.RunUntil([&] { return create.IsCompleted(); }, 10);
        net::NetworkRunner* runner = flow->Runner();
        const net::NetworkPrefabRef player = GameNetworkTemplates::Of(*world).player;
        for (int i = 1; i < kCharacters; ++i)
            runner->Spawn(player, Vector3{static_cast<float>(i % 8) - 4, 0, i < 8 ? -4.0f : 4.0f}, Quaternion::identity,
                          net::PlayerRef::None());
        sim.StepFrames(30);
        for (const auto& ref : PlayerSpawner::ActiveSpawners()) {
            ThirdPersonController* c = ref->GetController(PlayerEnsemble::Hider);
            controllers.push_back(c);
            ceilings.push_back(c->GetComponentInChildren<CeilingDetector>(true));
        }
    }
};

// Character i's record at tick t: a third walk in circles and jump, a
// third sprint and crouch by turns, a third go on clinging to the climbing
// wall, climbing, sliding and letting go.
PlayerNetworkInput RecordOf(int i, long t, ThirdPersonController& controller) {
    PlayerNetworkInput r;
    const int kind = i % 3;
    if (kind == 0) {
        r.Move = Vector2{0, 1};
        r.CameraYaw = static_cast<float>((t * 3 + i * 40) % 360);
        r.Set(B::Jump, (t + i * 7) % 90 < 2);
    } else if (kind == 1) {
        r.Move = Vector2{0.5f, 1};
        r.CameraYaw = static_cast<float>((i * 50 + t / 2) % 360);
        const bool sprinting = (t / 120 + i) % 2 == 0;
        r.Set(B::Sprint, sprinting);
        r.Set(B::Crouch, !sprinting);
    } else {
        const long phase = (t + i * 13) % 240;
        if (phase == 0) {
            const float x = -3.5f + static_cast<float>(i % 8);
            controller.TeleportTo(Vector3{x, 0, LobbyGeometry::ClimbWallFaceZ - 0.3f}, Quaternion::identity);
        }
        r.Set(B::Jump, phase == 30);
        r.Set(B::Attach, phase >= 30 && phase < 60);
        r.Set(B::ClimbUp, phase >= 60 && phase < 110);
        if (phase >= 110 && phase < 180) r.Move = Vector2{phase < 145 ? 1.0f : -1.0f, 0};
        r.Set(B::Detach, phase == 180);
    }
    return r;
}

// One host tick of 16 characters: each reads its record and moves, with
// every query its tick makes (ground, wall, head room), and the ceiling
// watch of its physics step. Argument: the game's log on (1, written to
// standard error as the headless room does) or switched off (0).
void BM_HostTickOf16Characters(benchmark::State& state) {
    LobbyHost host;
    engine::WorldScope scope(*host.world);
    host.world->logger().enabled = state.range(0) != 0;
    long tick = 0;
    for (auto _ : state) {
        for (int i = 0; i < kCharacters; ++i) {
            ThirdPersonController& c = *host.controllers[static_cast<std::size_t>(i)];
            c.SimulateTick(RecordOf(i, tick, c), kTick);
            // What the presentation passes on each frame.
            c.MovementStateHandler()->SetState(c.MovementState());
            host.ceilings[static_cast<std::size_t>(i)]->WatchCeiling();
        }
        ++tick;
    }
    int clinging = 0;
    for (ThirdPersonController* c : host.controllers) clinging += c->MovementState() == ThirdPersonController::State::Attached;
    state.counters["characters"] = kCharacters;
    state.counters["clinging_at_end"] = clinging;
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_HostTickOf16Characters)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
