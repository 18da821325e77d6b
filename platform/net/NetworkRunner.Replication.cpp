#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/NetworkSceneManagerDefault.h"
#include "platform/net/NetworkTemplateTable.h"

namespace hs::net {
namespace {

constexpr int kMaxTicksPerFrame = 8;
constexpr std::size_t kHistoryTicks = 64;
constexpr int kInputRedundancy = 4;

}  // namespace

// --- Ticks.

void NetworkRunner::RunTicks() {
    double now = world().clock().NowSeconds();
    int due = static_cast<int>(std::floor((now - tickOrigin_) * tickRate_ + 1e-9));
    int ran = 0;
    while (tick_ < due && ran < kMaxTicksPerFrame && state_ == State::Running) {
        ++tick_;
        ++ran;
        if (isServer_) HostTick();
        else ClientTick();
    }
    // A long frame drops the backlog instead of catching up forever.
    if (tick_ < due) tickOrigin_ = now - static_cast<double>(tick_) / tickRate_;
}

void NetworkRunner::HostTick() {
    if (ProvideInput) {
        NetworkInput input;
        ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnInput(*this, input); });
        if (input.IsSet()) inputs_[localPlayer_][tick_] = input.Data();
    }
    for (const auto& entry : clients_) {
        PlayerRef player = entry.first;
        auto records = inputs_.find(player);
        if (records == inputs_.end() || !records->second.count(tick_)) {
            NetworkInput missing;
            ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnInputMissing(*this, player, missing); });
        }
    }
    inTick_ = true;
    for (NetworkBehaviour* b : LiveBehaviours(true)) {
        try {
            b->FixedUpdateNetwork();
        } catch (...) {
            Log::Exception(std::current_exception(), b->TypeName() + ".FixedUpdateNetwork");
        }
        if (state_ != State::Running) break;
    }
    inTick_ = false;
    if (state_ != State::Running) return;
    SendSnapshots();
    for (auto& [player, records] : inputs_)
        std::erase_if(records, [&](const auto& entry) { return entry.first <= tick_ - 2 * tickRate_; });
}

void NetworkRunner::ClientTick() {
    if (latestSnapshotTick_ == 0) return;  // not in step with the host yet
    NetworkInput input;
    if (ProvideInput) ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnInput(*this, input); });
    if (input.IsSet()) sentInputs_.emplace_back(tick_, input.Data());
    while (sentInputs_.size() > static_cast<std::size_t>(kInputRedundancy)) sentInputs_.pop_front();
    peer::InputMessage m;
    m.AckTick = latestSnapshotTick_;
    m.SendTime = world().clock().NowSeconds();
    m.Records.assign(sentInputs_.begin(), sentInputs_.end());
    Relay(cloud::RelayTarget::Host, PlayerRef::None(), false, peer::EncodeInput(m));
}

bool NetworkRunner::TryGetInputRecord(PlayerRef player, int tick, NetworkInput& out) const {
    auto records = inputs_.find(player);
    if (records == inputs_.end()) return false;
    auto it = records->second.find(tick);
    if (it == records->second.end()) return false;
    out.Assign(it->second);
    return true;
}

// --- Host replication.

peer::Snapshot NetworkRunner::CaptureSnapshot() {
    peer::Snapshot snapshot;
    snapshot.Tick = tick_;
    std::vector<std::uint32_t> words;
    for (const auto& [id, ref] : objects_) {
        NetworkObject* o = ref.Get();
        if (o == nullptr || !o->spawned_) continue;
        o->ReadWords(words);
        peer::Words& last = lastWords_[id];
        if (!last || *last != words) last = std::make_shared<const std::vector<std::uint32_t>>(words);
        snapshot.Objects[id] = peer::ObjectState{o->IsSceneObject(), o->Template().Id, o->InputAuthority().RawEncoded, last};
    }
    std::erase_if(lastWords_, [&](const auto& entry) { return !snapshot.Objects.count(entry.first); });
    return snapshot;
}

void NetworkRunner::SendSnapshots() {
    history_.push_back(CaptureSnapshot());
    while (history_.size() > kHistoryTicks) history_.pop_front();
    const peer::Snapshot& current = history_.back();
    // Clients mostly acknowledge the same few ticks: one encoding per baseline.
    std::map<int, Bytes> encoded;
    for (const auto& [player, link] : clients_) {
        const peer::Snapshot* baseline = nullptr;
        if (link.ackTick > 0) {
            auto it = std::lower_bound(history_.begin(), history_.end(), link.ackTick,
                                       [](const peer::Snapshot& s, int tick) { return s.Tick < tick; });
            if (it != history_.end() && it->Tick == link.ackTick) baseline = &*it;
        }
        auto [entry, fresh] = encoded.try_emplace(baseline ? baseline->Tick : 0);
        if (fresh) entry->second = peer::EncodeSnapshot(baseline, current, 0);
        Bytes message = entry->second;
        peer::SetSnapshotEcho(message, link.lastSendTime);
        Relay(cloud::RelayTarget::Player, player, false, std::move(message));
    }
}

// --- Client replication.

void NetworkRunner::ApplySnapshot(const Bytes& payload) {
    WireReader peek(payload);
    peek.U8();
    peek.U8();
    std::int32_t tick = peek.I32();
    if (peek.Ok() && tick <= latestSnapshotTick_) {  // late or repeated
        drops_.Add(DropReason::Stale);
        return;
    }
    auto decoded = peer::DecodeSnapshot(payload, [this](std::int32_t t) -> const peer::Snapshot* {
        auto it = received_.find(t);
        return it == received_.end() ? nullptr : &it->second;
    });
    if (!decoded) {
        Drop(DropReason::Malformed, "[NetworkRunner] Dropped a state message that does not apply.");
        return;
    }
    double now = world().clock().NowSeconds();
    if (decoded->Echo > 0) roundTrip_ = std::max(0.0, now - decoded->Echo);
    latestSnapshotTick_ = decoded->State.Tick;
    const peer::Snapshot& snapshot = received_[latestSnapshotTick_] = std::move(decoded->State);
    std::erase_if(received_, [&](const auto& entry) { return entry.first < latestSnapshotTick_ - 128; });

    // Our tick runs ahead of the host's by the trip of our input to it.
    int target = latestSnapshotTick_ + static_cast<int>(std::ceil(roundTrip_ * tickRate_)) + 1;
    if (std::abs(tick_ - target) > 3) {
        tick_ = target;
        tickOrigin_ = now - static_cast<double>(tick_) / tickRate_;
    }

    for (NetworkObject* o : SpawnedObjects())
        if (!snapshot.Objects.count(o->Id())) RemoveObject(*o, true);

    std::vector<NetworkObject*> fresh;
    auto& templates = NetworkTemplateTable::Of(world());
    for (const auto& [id, state] : snapshot.Objects) {
        NetworkObject* o = FindObject(id);
        bool isNew = o == nullptr;
        if (isNew) {
            if (state.SceneObject) {
                auto placed = sceneObjects_.find(id);
                if (placed != sceneObjects_.end() && placed->second) o = placed->second.Get();
            } else if (const auto* objectTemplate = templates.Find(NetworkPrefabRef{state.Template})) {
                engine::GameObject* go = world().Instantiate(*objectTemplate);
                o = go->GetComponent<NetworkObject>();
                if (o == nullptr) world().Destroy(go);
            }
            if (o == nullptr) {
                Log::Warning("[NetworkRunner] Cannot place networked object " + std::to_string(id) + ".");
                continue;
            }
            Adopt(*o, id, NetworkPrefabRef{state.Template}, PlayerRef{state.InputAuthority});
            fresh.push_back(o);
        } else if (o->InputAuthority().RawEncoded != state.InputAuthority) {
            o->SetInputAuthority(PlayerRef{state.InputAuthority}, true);
        }
        if (!o->WriteWords(*state.State))
            Log::Warning("[NetworkRunner] State of object " + std::to_string(id) + " does not fit its behaviours.");
    }
    // Every object has its state before the first Spawned runs.
    for (NetworkObject* o : fresh) CallSpawned(*o);
    ReplayHeldRpcs();
}

// --- Objects.

void NetworkRunner::LoadNetworkScene(int buildIndex) {
    ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnSceneLoadStart(*this); });
    if (state_ != State::Running) return;
    world().DontDestroyOnLoad(gameObject());
    engine::Scene* scene = startArgs_.SceneManager ? startArgs_.SceneManager->LoadScene(*this, buildIndex)
                                                   : world().LoadScene(buildIndex);
    if (scene == nullptr) Log::Error("[NetworkRunner] The session's scene " + std::to_string(buildIndex) + " did not load.");
    else BindSceneObjects();
    ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnSceneLoadDone(*this); });
}

void NetworkRunner::BindSceneObjects() {
    engine::Scene* active = &world().GetActiveScene();
    std::vector<NetworkObject*> placed;
    for (NetworkObject* o : world().FindObjectsOfType<NetworkObject>(true))
        if (o->gameObject()->scene() == active) placed.push_back(o);
    sceneObjects_.clear();
    for (std::size_t i = 0; i < placed.size(); ++i) {
        NetworkId id = SceneObjectIdBase + 1 + static_cast<NetworkId>(i);
        if (isServer_) Adopt(*placed[i], id, {}, PlayerRef::None());
        else sceneObjects_[id] = engine::Ref<NetworkObject>(placed[i]);
    }
    if (isServer_)
        for (NetworkObject* o : placed) CallSpawned(*o);
}

NetworkObject* NetworkRunner::Adopt(NetworkObject& object, NetworkId id, NetworkPrefabRef prefab,
                                    PlayerRef inputAuthority) {
    object.Bind(*this, id, prefab, inputAuthority);
    objects_[id] = engine::Ref<NetworkObject>(&object);
    return &object;
}

void NetworkRunner::CallSpawned(NetworkObject& object) {
    object.spawned_ = true;
    for (NetworkBehaviour* b : object.NetworkedBehaviours()) {
        try {
            b->Spawned();
        } catch (...) {
            Log::Exception(std::current_exception(), b->TypeName() + ".Spawned");
        }
    }
    // Values present at spawn are the first rendered ones: no change callback.
    for (NetworkBehaviour* b : object.NetworkedBehaviours()) b->CaptureRendered();
}

void NetworkRunner::RemoveObject(NetworkObject& object, bool destroy) {
    bool hadState = object.HasStateAuthority();
    for (NetworkBehaviour* b : object.NetworkedBehaviours()) {
        try {
            b->Despawned(*this, hadState);
        } catch (...) {
            Log::Exception(std::current_exception(), b->TypeName() + ".Despawned");
        }
    }
    object.spawned_ = false;
    object.stateReady_ = false;
    objects_.erase(object.Id());
    std::erase_if(playerObjects_, [&](const auto& entry) { return entry.second.Get() == &object; });
    if (destroy && object.gameObject()) world().Destroy(object.gameObject());
}

NetworkObject* NetworkRunner::Spawn(NetworkPrefabRef prefab, Vector3 position, Quaternion rotation,
                                    std::optional<PlayerRef> inputAuthority, OnBeforeSpawned onBeforeSpawned) {
    if (!IsServer()) {
        Log::Warning("[NetworkRunner] Refused to spawn " + prefab.ToString() + ": only the host spawns.");
        return nullptr;
    }
    const engine::ObjectTemplate* objectTemplate = NetworkTemplateTable::Of(world()).Find(prefab);
    if (objectTemplate == nullptr) {
        Log::Error("[NetworkRunner] Cannot spawn " + prefab.ToString() + ": no such template.");
        return nullptr;
    }
    engine::GameObject* go = world().Instantiate(*objectTemplate);
    NetworkObject* object = go->GetComponent<NetworkObject>();
    if (object == nullptr) {
        Log::Error("[NetworkRunner] Cannot spawn " + objectTemplate->name() + ": its root has no NetworkObject.");
        world().DestroyImmediate(go);
        return nullptr;
    }
    go->transform()->SetPositionAndRotation(position, rotation);
    NetworkId id = nextObjectId_++;
    Adopt(*object, id, prefab, inputAuthority.value_or(PlayerRef::None()));
    if (onBeforeSpawned) {
        try {
            onBeforeSpawned(*this, *object);
        } catch (...) {
            objects_.erase(id);
            object->stateReady_ = false;
            world().DestroyImmediate(go);
            throw;
        }
    }
    CallSpawned(*object);
    return object;
}

void NetworkRunner::Despawn(NetworkObject* object) {
    if (object == nullptr || !object->IsValid() || object->Runner() != this) return;
    if (!IsServer()) {
        Log::Warning("[NetworkRunner] Refused to despawn " + object->name() + ": only the host despawns.");
        return;
    }
    RemoveObject(*object, true);
}

NetworkObject* NetworkRunner::FindObject(NetworkId id) const {
    auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : it->second.Get();
}

std::vector<NetworkObject*> NetworkRunner::SpawnedObjects() const {
    std::vector<NetworkObject*> out;
    for (const auto& [id, ref] : objects_)
        if (NetworkObject* o = ref.Get(); o && o->spawned_) out.push_back(o);
    return out;
}

std::vector<NetworkBehaviour*> NetworkRunner::LiveBehaviours(bool activeOnly) const {
    std::vector<NetworkBehaviour*> out;
    for (NetworkObject* o : SpawnedObjects())
        for (NetworkBehaviour* b : o->NetworkedBehaviours())
            if (!activeOnly || b->isActiveAndEnabled()) out.push_back(b);
    return out;
}

void NetworkRunner::NetworkRenderPhase() {
    if (state_ != State::Running) return;
    for (NetworkBehaviour* b : LiveBehaviours(true)) {
        engine::Ref<NetworkBehaviour> alive(b);
        b->DetectChanges();
        if (!alive) continue;
        try {
            b->Render();
        } catch (...) {
            Log::Exception(std::current_exception(), b->TypeName() + ".Render");
        }
        if (state_ != State::Running) return;
    }
}

}  // namespace hs::net
