/*
 * Provides the shared base for network tests: a simulated cloud, peers to put in it, and two kinds
 * of probe that write down what the network does. Counter is a networked behaviour that logs
 * state, RPCs and input as they reach one copy of an object, while Recorder logs the callbacks of
 * one runner and answers its join requests. A test adds peers, starts them, acts on one of them,
 * steps frames and then compares the logs across peers. The Sim drives all Worlds from one clock,
 * so nothing arrives until frames are stepped.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/net/NetworkCloud.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/NetworkTemplateTable.h"
#include "platform/net/TickTimer.h"

namespace hs::net::fixture {

// The input record of one tick. It carries the tick it was made for, so the reader can tell a
// record that came in time from one standing in for another tick.
struct Move {
    std::int32_t tick = 0;
    float x = 0;
};

struct CounterState {
    NetworkString<16> Name;
    std::int32_t Score = 0;
    NetworkBool Ready;
    TickTimer Timer;
};
// Pins the replicated size, so that a changed field or wrapper layout stops the build instead of
// silently changing what is sent.
static_assert(WordCount<CounterState>() == 20);

// A networked behaviour that records what reaches it.
class Counter final : public NetworkBehaviourWithState<CounterState> {
public:
    int spawned = 0;
    int scoreChanges = 0;
    std::vector<int> renderedScores;  // the score at each change callback
    int ticks = 0;
    std::string nameAtSpawn;
    // Starts at -1 because 0 is a real score: -1 means that Spawned has not run yet.
    int scoreAtSpawn = -1;
    std::vector<int> received;
    // Filled only by RPC_HostToAll, while received is also filled by other RPCs. The two line up
    // by index only in tests that send nothing else to this Counter.
    std::vector<int> scoreAtRpc;
    std::vector<std::pair<PlayerRef, int>> toHost;
    std::vector<std::pair<PlayerRef, float>> toPlayer;
    std::vector<int> inputTicks;
    std::vector<float> inputValues;
    int inputOfAnotherTick = 0;
    int inputOfALaterTick = 0;  // read before the tick it was made for
    int gained = 0, lost = 0;

    // The order of the RPC members matters. Tests that encode calls by hand address them by
    // number: 0 is this one, 1 is RPC_OwnerToHost and 4 is RPC_AnyToPlayer, so inserting or moving
    // a member breaks those tests.
    Rpc<int> RPC_HostToAll{*this, "RPC_HostToAll", RpcSources::StateAuthority, RpcTargets::All,
                           [this](const RpcInfo&, int v) {
                               received.push_back(v);
                               scoreAtRpc.push_back(Net().Score);
                           }};
    Rpc<int> RPC_OwnerToHost{*this, "RPC_OwnerToHost", RpcSources::InputAuthority, RpcTargets::StateAuthority,
                             [this](const RpcInfo& info, int v) { toHost.emplace_back(info.Source, v); }};
    Rpc<PlayerRef, int> RPC_HostToPlayer{*this, "RPC_HostToPlayer", RpcSources::StateAuthority, RpcTargets::Player,
                                         [this](const RpcInfo&, PlayerRef, int v) { received.push_back(v); }};
    Rpc<int> RPC_Unreliable{*this, "RPC_Unreliable", RpcSources::StateAuthority, RpcTargets::All,
                            [this](const RpcInfo&, int v) { received.push_back(v); }, RpcOptions{true, false, true}};
    // Both values are folded into one logged number, so f = 1 with v = (2, 0, 0) is recorded as 3
    // and shows that each argument arrived.
    Rpc<PlayerRef, float, Vector3> RPC_AnyToPlayer{*this, "RPC_AnyToPlayer", RpcSources::All, RpcTargets::Player,
                                                   [this](const RpcInfo& info, PlayerRef, float f, Vector3 v) {
                                                       toPlayer.emplace_back(info.Source, f + v.x);
                                                   }};

protected:
    void Awake() override {
        OnChanged(&CounterState::Score, [this] {
            ++scoreChanges;
            renderedScores.push_back(Net().Score);
        });
    }
    void Spawned() override {
        // State is copied here rather than read later, so a test can tell whether it was already
        // in place when Spawned ran or came afterwards.
        ++spawned;
        nameAtSpawn = Net().Name.Value();
        scoreAtSpawn = Net().Score;
    }
    void InputAuthorityGained() override { ++gained; }
    void InputAuthorityLost() override { ++lost; }
    void FixedUpdateNetwork() override {
        ++ticks;
        Move move;
        // A tick without a record still counts in ticks but adds nothing to the input lists, so
        // gaps in inputTicks are the missed ticks.
        if (GetInput(move)) {
            inputTicks.push_back(move.tick);
            inputValues.push_back(move.x);
            // At tick 102, a record stamped 100 adds to the first counter only, and one stamped
            // 103 adds to both.
            if (move.tick != Runner()->Tick()) ++inputOfAnotherTick;
            if (move.tick > Runner()->Tick()) ++inputOfALaterTick;
        }
    }
};

// Records callbacks; accepts or refuses joins as told.
struct Recorder final : INetworkRunnerCallbacks {
    std::vector<PlayerRef> joined, left;
    std::vector<ShutdownReason> shutdowns;
    std::vector<NetDisconnectReason> disconnects;
    std::vector<bool> connectedAtDisconnect;
    std::vector<std::vector<SessionInfo>> lists;
    std::vector<Bytes> requestTokens;
    int connected = 0, sceneLoads = 0;
    // Host: ticks it ran without a record of a client's.
    int missingInputs = 0;
    bool refuse = false;
    bool provide = false;
    // The value of the record it provides at a tick (1 by default).
    std::function<float(int tick)> value;

    void OnPlayerJoined(NetworkRunner&, PlayerRef p) override { joined.push_back(p); }
    void OnInputMissing(NetworkRunner&, PlayerRef, NetworkInput&) override { ++missingInputs; }
    void OnPlayerLeft(NetworkRunner&, PlayerRef p) override { left.push_back(p); }
    void OnShutdown(NetworkRunner&, ShutdownReason r) override { shutdowns.push_back(r); }
    void OnDisconnectedFromServer(NetworkRunner& runner, NetDisconnectReason r) override {
        disconnects.push_back(r);
        // Sampled inside the callback, since the runner's state may have moved on by the time a
        // test looks.
        connectedAtDisconnect.push_back(runner.IsConnectedToServer());
    }
    void OnConnectRequest(NetworkRunner&, NetworkConnectRequest& request, std::span<const std::uint8_t> token) override {
        // The span only views the bytes, so they are copied to outlast the callback.
        requestTokens.emplace_back(token.begin(), token.end());
        if (refuse) request.Refuse();
        else request.Accept();
    }
    void OnConnectedToServer(NetworkRunner&) override { ++connected; }
    void OnSessionListUpdated(NetworkRunner&, const std::vector<SessionInfo>& list) override { lists.push_back(list); }
    void OnSceneLoadDone(NetworkRunner&) override { ++sceneLoads; }
    void OnInput(NetworkRunner& runner, NetworkInput& input) override {
        if (provide) input.Set(Move{runner.Tick(), value ? value(runner.Tick()) : 1.0f});
    }
};

struct Peer {
    // Neither pointer owns anything: the World belongs to the Sim and the runner lives in that
    // World. Both are dead once the World is removed, while the recorder stays readable.
    engine::World* world = nullptr;
    NetworkRunner* runner = nullptr;
    Recorder recorder;

    // The scene's placed Counter (the lobby scene has one).
    Counter* SceneCounter() const;
    // The Counter of the object with this id on this peer.
    Counter* CounterOf(NetworkId id) const;
};

class NetFixture : public ::testing::Test {
protected:
    // Peers outlive the Sim: its Worlds' runners call their recorders as they end.
    std::vector<std::unique_ptr<Peer>> peers;
    engine::testing::Sim sim;
    testing::SimCloud simCloud{sim};
    std::shared_ptr<NetworkTemplateTable> templates = std::make_shared<NetworkTemplateTable>();
    NetworkPrefabRef counterPrefab;

    NetFixture();
    LocalCloud& cloud() { return simCloud.cloud(); }
    Peer& AddPeer(const std::string& name);
    StartGameArgs Args(GameMode mode, std::string session = "Room") const;
    StartGameResult Start(Peer& peer, StartGameArgs args);
    StartGameResult StartHost(Peer& peer, std::string session = "Room") {
        return Start(peer, Args(GameMode::Host, std::move(session)));
    }
    StartGameResult StartClient(Peer& peer, std::string session = "Room") {
        return Start(peer, Args(GameMode::Client, std::move(session)));
    }
    void Frames(int n = 10) { sim.StepFrames(n); }
    // A started host ("host") and `clients` joined clients ("a", "b", ...).
    std::vector<Peer*> Room(int clients);
    // A modified client in the room, speaking the protocol by hand: it joins
    // as the next player and relays what it likes.
    std::unique_ptr<Transport> JoinRogue(std::string session = "Room");
    // The reliable flag is used twice: it picks the channel to the cloud and is also written into
    // the relay message.
    void Relay(Transport& from, cloud::RelayTarget target, std::int32_t player, Bytes payload, bool reliable = true) {
        from.Send(reliable ? Channel::Reliable : Channel::Unreliable,
                  cloud::Encode(cloud::Relay{target, player, reliable, std::move(payload)}));
    }
    NetworkId SpawnCounter(Peer& host, PlayerRef inputAuthority = PlayerRef::None());
    // The peer's recorder hands its runner a record every tick.
    static void ProvideInput(Peer& peer) {
        // Both switches are needed: the first makes the runner ask for input, the second makes the
        // recorder answer with a record.
        peer.runner->ProvideInput = true;
        peer.recorder.provide = true;
    }
};

}  // namespace hs::net::fixture
