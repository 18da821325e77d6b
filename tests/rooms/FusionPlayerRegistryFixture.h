/*
 * Runs several peers of one room in a single process, each with its own world, runner and
 * registry, joined by a simulated cloud and stepped together by one `Sim`. A runner's callbacks
 * reach the registry through `Peer`, while `RoomOwner` ticks it once a frame. Spawned fakes find
 * the registry of their own world through a slot and register there once they hold input
 * authority. Room state, player limit and marker count are fixture fields that the peers read
 * through pointers, so a test can change them mid-run. A test adds peers, starts the host before
 * its clients, then steps frames so that joins, spawns and departures settle.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkCloud.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/NetworkTemplateTable.h"
#include "platform/net/TickTimer.h"
#include "rooms/FusionPlayerRegistry.h"
#include "rooms/ReconnectTokenCodec.h"
#include "tests/rooms/FakeRoomFlowHost.h"

namespace hs::registry_test {

using net::NetworkObject;
using net::NetworkRunner;
using net::PlayerRef;

// World slot through which a spawned component reaches its own peer's registry. The pointer does
// not own: `AddPeer` sets it and the fixture's destructor clears it.
struct PeerRegistry {
    FusionPlayerRegistry* registry = nullptr;
};

struct ResumeFields {
    net::NetworkString<64> OwnerUserKey;
    net::NetworkString<32> ResumeId;
    net::NetworkBool IsDisconnected;
    net::TickTimer ReconnectDeadline;
    // 0 until an identity is set, 1 for the first connection, then one more for each reconnect.
    std::int32_t ConnectionGeneration = 0;
    net::NetworkBool IsHostPlayer;
};

// A networked object's resume side, kept in its networked state.
class FakeResumeObject : public net::NetworkBehaviourWithState<ResumeFields>, public IPlayerResumeState {
public:
    std::string OwnerUserKeyValue() const override { return Net().OwnerUserKey.Value(); }
    std::string ResumeIdValue() const override { return Net().ResumeId.Value(); }
    bool IsDisconnectedForReconnect() const override { return Net().IsDisconnected; }
    std::int32_t ReconnectGeneration() const override { return Net().ConnectionGeneration; }
    void InitializeReconnectIdentity(const std::string& key, const std::string& resumeId) override {
        auto& s = NetWrite();
        s.OwnerUserKey = key;
        s.ResumeId = resumeId;
        s.IsDisconnected = false;
        s.ReconnectDeadline = net::TickTimer::None();
        // Turns 0 or 1 into 1 but leaves 2 and above alone, so setting the identity again after a
        // reclaim does not rewind the count.
        if (s.ConnectionGeneration < 2) s.ConnectionGeneration = 1;
    }
    // The deadline is counted on the runner's clock, so `runner` must not be null here, whereas
    // `HasReconnectGraceExpired` accepts null and answers false.
    void MarkDisconnectedForReconnect(NetworkRunner* runner, float graceSeconds) override {
        NetWrite().IsDisconnected = true;
        NetWrite().ReconnectDeadline = net::TickTimer::CreateFromSeconds(*runner, graceSeconds);
    }
    void MarkReconnected() override {
        NetWrite().IsDisconnected = false;
        NetWrite().ReconnectDeadline = net::TickTimer::None();
        // A first reclaim takes the generation from 1 to 2, the number the reclaim test expects in
        // the host's log.
        NetWrite().ConnectionGeneration += 1;
    }
    bool HasReconnectGraceExpired(NetworkRunner* runner) const override {
        return Net().IsDisconnected && runner && Net().ReconnectDeadline.Expired(*runner);
    }

protected:
    void Spawned() override {
        NetworkRunner* runner = Runner();
        // Only the state authority may decide this flag; other peers read the replicated value. It
        // is written before `Register`, so a registration listener already sees it.
        if (HasStateAuthority()) NetWrite().IsHostPlayer = runner->IsServer() && InputAuthority() == runner->LocalPlayer();
        if (HasInputAuthority()) Register();
    }
    // Covers an object that is handed to this peer after it was spawned, when `Spawned` found no
    // input authority.
    void InputAuthorityGained() override { Register(); }
    virtual void Register() {}
};

class FakePlayer final : public FakeResumeObject, public IGameplayPlayerObject {
public:
    bool IsHostPlayer() const override { return Net().IsHostPlayer; }
    bool TrySetSpectator() override { return true; }
    bool ForceResetForLobby(Vector3, Quaternion) override { return true; }

protected:
    void Register() override {
        // The lookup goes through the object's own world because several peers share the process.
        // With no slot, or one already cleared, the object simply stays unregistered.
        if (auto* slot = world().TryGetSlot<PeerRegistry>(); slot && slot->registry)
            slot->registry->RegisterLocalPlayer(Object());
    }
};

class FakeSpectator final : public FakeResumeObject {
protected:
    void Register() override {
        if (auto* slot = world().TryGetSlot<PeerRegistry>(); slot && slot->registry)
            slot->registry->RegisterLocalSpectator(Object());
    }
};

// The facade's part: it owns the registry, runs its tick first in the
// frame and forwards the runner's callbacks.
class RoomOwner final : public engine::Behaviour {
public:
    static constexpr int kExecutionOrder = -10000;
    FusionPlayerRegistry* registry = nullptr;
    engine::Ref<NetworkRunner> runner;

protected:
    void Update() override {
        if (registry) registry->Tick(runner.Get());
    }
};

// The room as the fixture sets it, read afresh on each call.
struct PeerHost final : test::FakeRoomFlowHost {
    // Points at the peer's `Ref` rather than holding a copy, so a runner replaced by `Rejoin` or
    // by a test is seen on the next call. The pointers below lead to fixture fields; none is
    // checked for null.
    const engine::Ref<NetworkRunner>* peerRunner = nullptr;
    const GameState* gameState = nullptr;
    const int* maxPlayers = nullptr;
    const int* spawnMarkers = nullptr;

    NetworkRunner* Runner() const override { return peerRunner->Get(); }
    FusionRoomMetadata& Metadata() override {
        // Both fields are refreshed on each call, so a value written to them through the returned
        // reference lasts only until the next call.
        metadata.GameState = *gameState;
        metadata.GameplayMaxPlayers = *maxPlayers;
        return metadata;
    }
    // Marker i stands at x = 10 * i, z = 5 and is turned 90 * i degrees: marker 1 is (10, 0, 5)
    // with yaw 90. A count of zero gives an empty list.
    std::vector<std::pair<Vector3, Quaternion>> SpawnPoints() const override {
        std::vector<std::pair<Vector3, Quaternion>> markers;
        for (int i = 0; i < *spawnMarkers; ++i)
            markers.emplace_back(Vector3(10.0f * static_cast<float>(i), 0, 5), Quaternion::Euler(0, 90.0f * i, 0));
        return markers;
    }
};

struct Peer final : net::INetworkRunnerCallbacks {
    std::string name;
    engine::World* world = nullptr;
    engine::Ref<NetworkRunner> runner;
    PeerHost host;
    // Declared after `host`, so it is destroyed first, while the host it was built with still
    // exists.
    std::unique_ptr<FusionPlayerRegistry> registry;
    std::string resumeId;
    std::string userId;
    RoomJoinMode joinMode = RoomJoinMode::Player;
    std::optional<net::StartGameResult> result;
    int occupancyChanges = 0;
    std::vector<PlayerRef> hostLeft;

    void OnConnectRequest(NetworkRunner& r, net::NetworkConnectRequest& request,
                          std::span<const std::uint8_t> token) override {
        registry->HandleConnectRequest(&r, request, token);
    }
    void OnPlayerJoined(NetworkRunner& r, PlayerRef player) override { registry->HandlePlayerJoined(&r, player); }
    void OnPlayerLeft(NetworkRunner& r, PlayerRef player) override {
        // Asked before `HandlePlayerLeft`, which can remove the departed player's object and with
        // it the answer.
        if (registry->WasHostPlayer(&r, player)) hostLeft.push_back(player);
        registry->HandlePlayerLeft(&r, player);
    }
    void OnSceneLoadDone(NetworkRunner& r) override {
        // The flag is set on clients too, but only the server goes on to spawn players that joined
        // before the scene was ready.
        registry->SetLobbySceneLoaded(true);
        if (r.IsServer()) registry->SpawnWaitingPlayers(&r);
    }

    // Null both when the player has no entry and when its object lacks a `FakeResumeObject`, as
    // with the bare template.
    FakeResumeObject* ObjectOf(PlayerRef player) const {
        NetworkObject* o = nullptr;
        return registry->TryGetPlayerObject(player, o) ? o->gameObject()->GetComponent<FakeResumeObject>() : nullptr;
    }
};

class RegistryFixture : public ::testing::Test {
protected:
    engine::testing::Sim sim;
    net::testing::SimCloud simCloud{sim};
    // One table serves all worlds, so a prefab reference names the same template on host and
    // client.
    std::shared_ptr<net::NetworkTemplateTable> templates = std::make_shared<net::NetworkTemplateTable>();
    net::NetworkPrefabRef playerPrefab, spectatorPrefab, throwingPrefab, barePrefab;
    std::vector<std::unique_ptr<Peer>> peers;
    GameState gameState = GameState::Lobby;
    int maxPlayers = 4;
    // This limit and the timeout below are handed to the registry when `AddPeer` builds it, so set
    // them before adding the peer.
    int maxSpectators = 4;
    float reconnectTimeout = 90;
    int spawnMarkers = 0;

    ~RegistryFixture() override {
        for (auto& peer : peers) {
            // `peers` is destroyed before `simCloud`, so a runner that kept its callbacks could
            // call into a freed `Peer`. `Get` may return null if the runner is already gone.
            if (NetworkRunner* r = peer->runner.Get()) r->RemoveCallbacks(peer.get());
            peer->world->Slot<PeerRegistry>().registry = nullptr;
        }
    }

    RegistryFixture() {
        playerPrefab = templates->Register(engine::ObjectTemplate("Player", [](engine::GameObject& root) {
            root.AddComponent<NetworkObject>();
            root.AddComponent<FakePlayer>();
        }));
        spectatorPrefab = templates->Register(engine::ObjectTemplate("Spectator", [](engine::GameObject& root) {
            root.AddComponent<NetworkObject>();
            root.AddComponent<FakeSpectator>();
        }));
        // Building the object throws, which makes each spawn of it fail. It is registered third,
        // and a test expects `Template:3` in the log, so the order of registration matters.
        throwingPrefab = templates->Register(engine::ObjectTemplate("Broken", [](engine::GameObject&) -> void {
            throw InvalidOperationException("The template is broken.");
        }));
        // Without a resume component there is nothing to store a reconnect identity in.
        barePrefab = templates->Register(engine::ObjectTemplate("Bare", [](engine::GameObject& root) {
            root.AddComponent<NetworkObject>();
        }));
    }

    net::LocalCloud& cloud() { return simCloud.cloud(); }

    // A peer with its own registry, whose token carries `joinMode` and a
    // fresh resume id, signed in as `userId`.
    Peer& AddPeer(const std::string& name, std::string userId = {}, net::NetworkPrefabRef player = {},
                  net::NetworkPrefabRef spectator = {}) {
        auto peer = std::make_unique<Peer>();
        peer->name = name;
        peer->world = &simCloud.AddWorld(name);
        // Only an empty id gets the default; a blank such as " " is kept, which is how a test
        // signs in without a usable id.
        peer->userId = userId.empty() ? "user-" + name : userId;
        peer->resumeId = ReconnectTokenCodec::CreateResumeId();
        net::NetworkTemplateTable::Install(*peer->world, templates);
        // Index 1 must match the scene index in `Args`.
        peer->world->RegisterScene("Lobby", 1, [](engine::Scene&) {});
        engine::WorldScope scope(*peer->world);
        engine::GameObject* go = peer->world->CreateGameObject("Room");
        RoomOwner* owner = go->AddComponent<RoomOwner>();
        peer->runner = go->AddComponent<NetworkRunner>();
        // The `Peer` lives on the heap, so this address, the pointers into it below and the
        // returned reference stay valid when `peers` grows.
        Peer* raw = peer.get();
        peer->host.peerRunner = &peer->runner;
        peer->host.gameState = &gameState;
        peer->host.maxPlayers = &maxPlayers;
        peer->host.spawnMarkers = &spawnMarkers;
        peer->registry = std::make_unique<FusionPlayerRegistry>(
            owner, peer->host, player.IsValid() ? player : playerPrefab,
            spectator.IsValid() ? spectator : spectatorPrefab, maxSpectators, reconnectTimeout);
        peer->registry->OccupancyChanged.AddListener([raw] { ++raw->occupancyChanges; });
        owner->registry = peer->registry.get();
        owner->runner = engine::Ref<NetworkRunner>(peer->runner);
        peer->world->Slot<PeerRegistry>().registry = peer->registry.get();
        peer->runner->AddCallbacks(peer.get());
        peers.push_back(std::move(peer));
        return *peers.back();
    }

    net::StartGameArgs Args(const Peer& peer, net::GameMode mode) const {
        net::StartGameArgs args;
        args.GameMode = mode;
        args.SessionName = "Room";
        args.PlayerCount = 16;
        args.Scene = net::SceneRef::FromIndex(1);
        // Encoded from the peer's current fields at each start, so a test changes `joinMode` or
        // `resumeId` first, and a peer that keeps its `resumeId` presents the same identity again.
        args.ConnectionToken = ReconnectTokenCodec::Encode(peer.joinMode, peer.resumeId);
        net::AuthenticationValues auth;
        auth.UserId = peer.userId;
        args.AuthValues = auth;
        return args;
    }

    // Starts and waits for the answer (and a few frames for the spawn).
    net::StartGameResult Start(Peer& peer, net::GameMode mode, std::optional<net::StartGameArgs> args = {}) {
        tasks::Task<net::StartGameResult> task;
        {
            engine::WorldScope scope(*peer.world);
            // When `args` is given it is used whole and `mode` is ignored.
            task = peer.runner->StartGame(args ? *args : Args(peer, mode));
        }
        EXPECT_TRUE(sim.RunUntil([&] { return task.IsCompleted(); }, 5));
        Frames(5);
        // A start that never completes fails the expectation above and yields a default result, so
        // the unfinished task is not read.
        peer.result = task.IsCompleted() ? task.Result() : net::StartGameResult{};
        return *peer.result;
    }
    net::StartGameResult StartHost(Peer& peer) { return Start(peer, net::GameMode::Host); }
    net::StartGameResult StartClient(Peer& peer) { return Start(peer, net::GameMode::Client); }

    // A host and one client, both in the lobby with their objects.
    void HostAndClient(Peer*& host, Peer*& a) {
        host = &AddPeer("host");
        a = &AddPeer("a");
        // The host starts first and becomes player 1, the client player 2; tests rely on these
        // numbers. A failed assertion leaves only this helper, so callers wrap it in
        // `ASSERT_NO_FATAL_FAILURE`.
        ASSERT_TRUE(StartHost(*host).Ok);
        ASSERT_TRUE(StartClient(*a).Ok);
        Frames();
    }

    // A host whose room is in a match, and a late spectator that joined it.
    void HostWithSpectator(Peer*& host, Peer*& watcher) {
        host = &AddPeer("host");
        ASSERT_TRUE(StartHost(*host).Ok);
        // Changed only after the host has started, so the host joins in the lobby and the watcher
        // joins a running match.
        gameState = GameState::GameInProgress;
        watcher = &AddPeer("watcher");
        watcher->joinMode = RoomJoinMode::Spectator;
        ASSERT_TRUE(StartClient(*watcher).Ok);
        Frames();
    }

    // The peer leaves; the host sees it leave.
    void Leave(Peer& peer) {
        {
            engine::WorldScope scope(*peer.world);
            peer.runner->Shutdown(false);
        }
        Frames(5);
    }
    // The same phone comes back on a new runner with the token it kept.
    void Rejoin(Peer& peer) {
        engine::WorldScope scope(*peer.world);
        // Must come before `peer.runner` is replaced, while the old runner can still be reached.
        // This only prepares the new runner; the test still calls `StartClient`.
        peer.runner->RemoveCallbacks(&peer);
        engine::GameObject* go = peer.world->CreateGameObject("Runner again");
        peer.runner = go->AddComponent<NetworkRunner>();
        peer.runner->AddCallbacks(&peer);
    }

    void Frames(int n = 10) { sim.StepFrames(n); }
    // Runs at 60 frames a second, rounded to the nearest frame: 3 seconds is 180 frames.
    void Seconds(double s) { sim.StepFrames(static_cast<int>(s * 60.0 + 0.5)); }
};

}  // namespace hs::registry_test
