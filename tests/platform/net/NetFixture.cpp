/*
 * Builds the simulated rooms that network tests play in, giving each peer its own World on one
 * shared cloud, with its own runner and recorder. AddPeer wires these up but starts nothing. Start
 * runs StartGame inside the peer's WorldScope, then steps the whole simulation until the task
 * ends, and Room chains the two for a host and its clients. Templates are shared between peers, so
 * a prefab registered once can be spawned by one peer and placed by another.
 */
#include "NetFixture.h"

namespace hs::net::fixture {

Counter* Peer::SceneCounter() const {
    // A Counter can sit on an object without a NetworkObject, so Object() is tested before it is
    // asked about the scene. Spawned Counters are passed over.
    for (Counter* c : world->FindObjectsOfType<Counter>(true))
        if (c->Object() && c->Object()->IsSceneObject()) return c;
    return nullptr;
}

Counter* Peer::CounterOf(NetworkId id) const {
    NetworkObject* o = runner->FindObject(id);
    return o ? o->gameObject()->GetComponent<Counter>() : nullptr;
}

NetFixture::NetFixture() {
    counterPrefab = templates->Register(engine::ObjectTemplate("Counter", [](engine::GameObject& root) {
        root.AddComponent<NetworkObject>();
        root.AddComponent<Counter>();
    }));
}

Peer& NetFixture::AddPeer(const std::string& name) {
    auto peer = std::make_unique<Peer>();
    peer->world = &simCloud.AddWorld(name);
    NetworkTemplateTable::Install(*peer->world, templates);
    // The lambda runs later, when a session loads the scene at index 1, which is the index Args
    // asks for. It captures the World pointer by value and so does not depend on the local peer
    // variable.
    peer->world->RegisterScene("Lobby", 1, [world = peer->world](engine::Scene&) {
        engine::GameObject* placed = world->CreateGameObject("Board");
        placed->AddComponent<NetworkObject>();
        placed->AddComponent<Counter>();
    });
    engine::WorldScope scope(*peer->world);
    engine::GameObject* go = peer->world->CreateGameObject("Runner");
    peer->runner = go->AddComponent<NetworkRunner>();
    // The runner keeps the recorder's address. Peers are therefore held by unique_ptr: growing the
    // vector moves the pointers but not the Peer, and references returned earlier stay valid.
    peer->runner->AddCallbacks(&peer->recorder);
    peers.push_back(std::move(peer));
    return *peers.back();
}

StartGameArgs NetFixture::Args(GameMode mode, std::string session) const {
    StartGameArgs args;
    args.GameMode = mode;
    args.SessionName = std::move(session);
    args.PlayerCount = 4;
    args.Scene = SceneRef::FromIndex(1);
    args.ConnectionToken = Bytes(18, mode == GameMode::Host ? 1 : 2);
    return args;
}

StartGameResult NetFixture::Start(Peer& peer, StartGameArgs args) {
    tasks::Task<StartGameResult> task;
    {
        engine::WorldScope scope(*peer.world);
        task = peer.runner->StartGame(std::move(args));
    }
    EXPECT_TRUE(sim.RunUntil([&] { return task.IsCompleted(); }, 5));
    Frames(5);  // the first snapshots arrive
    // An unfinished task has no result to read, so a timeout becomes a failed result and the
    // caller's own checks can still run.
    return task.IsCompleted() ? task.Result() : StartGameResult{false, ShutdownReason::OperationTimeout, "timed out"};
}

std::vector<Peer*> NetFixture::Room(int clients) {
    // The host must start first, because a client can only join a session that exists. Join order
    // sets the numbers: host is player 1, "a" is 2, "b" is 3.
    std::vector<Peer*> room{&AddPeer("host")};
    EXPECT_TRUE(StartHost(*room[0]).Ok);
    for (int i = 0; i < clients; ++i) {
        room.push_back(&AddPeer(std::string(1, static_cast<char>('a' + i))));
        EXPECT_TRUE(StartClient(*room.back()).Ok);
    }
    return room;
}

std::unique_ptr<Transport> NetFixture::JoinRogue(std::string session) {
    auto rogue = cloud().Connect();
    cloud::StartSession join;
    join.SessionName = std::move(session);
    rogue->Send(Channel::Reliable, cloud::Encode(join));
    Frames();
    return rogue;
}

NetworkId NetFixture::SpawnCounter(Peer& host, PlayerRef inputAuthority) {
    engine::WorldScope scope(*host.world);
    return host.runner->Spawn(counterPrefab, {}, Quaternion::identity, inputAuthority)->Id();
}

}  // namespace hs::net::fixture
