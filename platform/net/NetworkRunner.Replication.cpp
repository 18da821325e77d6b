#include <algorithm>
#include <bit>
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
        if (input.IsSet()) InputsOf(localPlayer_).Set(tick_, input.Data());
    }
    for (const auto& entry : clients_) {
        PlayerRef player = entry.first;
        if (!inputs_.Find(player, tick_)) {
            NetworkInput missing;
            ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnInputMissing(*this, player, missing); });
        }
    }
    inTick_ = true;
    BehaviourWalk walk(*this);
    for (NetworkBehaviour* b : walk.items) {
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
    inputs_.Ran(tick_);
    inputs_.DropThrough(tick_ - 2 * tickRate_);
}

// Records are taken from two seconds back to two ahead of the host's tick.
InputRecords& NetworkRunner::InputsOf(PlayerRef player) { return inputs_.Of(player, 4 * tickRate_ + 2); }

void NetworkRunner::ClientTick() {
    if (latestSnapshotTick_ == 0) return;  // not in step with the host yet
    NetworkInput input;
    if (ProvideInput) ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnInput(*this, input); });
    // Records wait for the first timed round trip: labelled before it, they
    // would all come too late for their ticks. The message is kept from tick
    // to tick: its last few records, newest last, the oldest one's buffer
    // taking the newest. How many it keeps follows the loss the host's
    // echoes show.
    auto& records = sentInput_.Records;
    const bool added = input.IsSet() && inputLead_.Known();
    if (added) {
        const auto copies = static_cast<std::size_t>(inputRedundancy_.Copies());
        if (records.size() > copies) records.erase(records.begin(), records.end() - static_cast<std::ptrdiff_t>(copies));
        if (records.size() < copies) records.emplace_back();
        else std::rotate(records.begin(), records.begin() + 1, records.end());
        records.back().first = tick_;
        records.back().second.assign(input.Data().begin(), input.Data().end());
    }
    sentInput_.AckTick = latestSnapshotTick_;
    sentInput_.SendTime = world().clock().NowSeconds();
    Relay(cloud::RelayTarget::Host, PlayerRef::None(), false, peer::EncodeInput(sentInput_));
    if (added) inputRedundancy_.Sent(sentInput_.SendTime, tick_);
}

const Bytes* NetworkRunner::FindInputRecord(PlayerRef player, int tick) const { return inputs_.Find(player, tick); }

// --- Host replication.

// An object whose words did not change since the previous tick shares
// them with it, so an encoding tells it unchanged without comparing. The
// previous tick's words are an object's own only if it was in that capture
// (a scene object of a new scene may reuse an id).
peer::Snapshot NetworkRunner::CaptureSnapshot(peer::Snapshot snapshot) {
    snapshot.Tick = tick_;
    snapshot.Objects.reserve(objects_.size());
    const peer::ObjectMap::const_iterator none{};
    auto last = history_.empty() ? none : history_.back().Objects.begin();
    const auto lastEnd = history_.empty() ? none : history_.back().Objects.end();
    const std::uint64_t previousCapture = captureSerial_++;
    for (const auto& [id, ref] : objects_) {
        NetworkObject* o = ref.Get();
        if (o == nullptr || !o->spawned_) continue;
        while (last != lastEnd && last->first < id) ++last;
        const bool had = last != lastEnd && last->first == id && o->capturedIn_ == previousCapture;
        peer::Words words = o->CaptureWords(had ? &last->second.State : nullptr, lastCaptureFrame_, spareWords_);
        o->capturedIn_ = captureSerial_;
        snapshot.Objects.Append(id, {o->IsSceneObject(), o->Template().Id, o->InputAuthority().RawEncoded, std::move(words)});
    }
    lastCaptureFrame_ = world().time().frameCount;
    return snapshot;
}

void NetworkRunner::NoteAck(ClientLink& link, int tick) {
    if (tick <= 0) return;
    if (tick > link.ackTick) {
        int shift = tick - link.ackTick;
        link.acked = (shift < 64 ? link.acked << shift : 0) | 1;
        link.ackTick = tick;
    } else if (link.ackTick - tick < 64) {
        link.acked |= std::uint64_t{1} << (link.ackTick - tick);
    }
}

// The ticks a client holds that the history has, as bits by age from its
// acknowledged tick: those it acknowledged from its newest baseline on.
std::uint64_t NetworkRunner::HeldTicks(const ClientLink& link, int oldest) {
    const int newestAge = link.ackTick - std::max(oldest, link.baselineFloor);
    if (newestAge < 0) return 0;
    return newestAge >= 63 ? link.acked : link.acked & ((std::uint64_t{2} << newestAge) - 1);
}

// Clients on a slow or jittery link acknowledge different ticks, but most
// hold a few ticks in common: each group gets the tick most clients share,
// so the host encodes and sends a few messages rather than one per client.
// A client holds every tick it acknowledged from its newest baseline on.
std::span<NetworkRunner::BaselineGroup> NetworkRunner::ChooseBaselines() {
    const int oldest = history_.front().Tick;
    auto holds = [&](const ClientLink& link, int tick) {
        const int age = link.ackTick - tick;
        return age >= 0 && age < 64 && (HeldTicks(link, oldest) >> age & 1);
    };
    baselineGroupsUsed_ = 0;
    auto& open = baselineOpen_;
    open.clear();
    for (auto& [player, link] : clients_) {
        if (holds(link, link.ackTick)) open.emplace_back(player, &link);
        else BaselineGroupOf(0).emplace_back(player, &link);  // whole state
    }
    // Every tick a client holds is in the history, which has no gaps: a
    // count per tick of it, by its distance from the oldest.
    std::vector<int>& sharing = baselineSharing_;
    while (!open.empty()) {
        sharing.assign(history_.size(), 0);
        for (const auto& [player, link] : open) {
            for (std::uint64_t bits = HeldTicks(*link, oldest); bits != 0; bits &= bits - 1)
                if (auto at = static_cast<std::size_t>(link->ackTick - std::countr_zero(bits) - oldest); at < sharing.size())
                    ++sharing[at];
        }
        // The newest of the most shared.
        std::size_t best = 0;
        for (std::size_t i = 1; i < sharing.size(); ++i)
            if (sharing[i] >= sharing[best]) best = i;
        const int tick = oldest + static_cast<int>(best);
        std::erase_if(open, [&](const std::pair<PlayerRef, ClientLink*>& client) {
            if (!holds(*client.second, tick)) return false;
            BaselineGroupOf(tick).push_back(client);
            return true;
        });
    }
    const auto used = baselineGroups_.begin() + static_cast<std::ptrdiff_t>(baselineGroupsUsed_);
    std::sort(baselineGroups_.begin(), used, [](const BaselineGroup& a, const BaselineGroup& b) { return a.tick < b.tick; });
    return {baselineGroups_.data(), baselineGroupsUsed_};
}

// This tick's group of `tick`, in storage kept from earlier ticks.
std::vector<std::pair<PlayerRef, NetworkRunner::ClientLink*>>& NetworkRunner::BaselineGroupOf(int tick) {
    for (std::size_t i = 0; i < baselineGroupsUsed_; ++i)
        if (baselineGroups_[i].tick == tick) return baselineGroups_[i].clients;
    if (baselineGroupsUsed_ == baselineGroups_.size()) baselineGroups_.emplace_back();
    BaselineGroup& group = baselineGroups_[baselineGroupsUsed_++];
    group.tick = tick;
    group.clients.clear();
    return group.clients;
}

void NetworkRunner::SendSnapshots() {
    // The oldest tick's snapshot makes room and lends its storage, and the
    // words only it still held are free for this capture.
    peer::Snapshot reused;
    if (history_.size() >= kHistoryTicks) {
        reused = std::move(history_.front());
        history_.pop_front();
        for (const auto& [id, state] : reused.Objects)
            if (state.State.use_count() == 1 && spareWords_.size() < peer::MaxObjects)
                spareWords_.push_back(std::const_pointer_cast<std::vector<std::uint32_t>>(state.State));
        reused.Objects.clear();
    }
    history_.push_back(CaptureSnapshot(std::move(reused)));
    const peer::Snapshot& current = history_.back();
    auto find = [&](int tick) -> const peer::Snapshot* {
        auto it = std::lower_bound(history_.begin(), history_.end(), tick,
                                   [](const peer::Snapshot& s, int t) { return s.Tick < t; });
        return tick > 0 && it != history_.end() && it->Tick == tick ? &*it : nullptr;
    };
    // One encoding per baseline, sent once with the clients it serves; the
    // cloud fans it out. Each client's echo rides outside the shared bytes.
    // The message and its buffers are the previous tick's, refilled.
    cloud::FanOut& fanOut = std::get<cloud::FanOut>(snapshotFanOut_);
    for (const BaselineGroup& group : ChooseBaselines()) {
        fanOut.Payload = peer::EncodeSnapshot(find(group.tick), current, std::move(fanOut.Payload));
        if (group.tick > 0)
            for (const auto& [player, link] : group.clients) link->baselineFloor = group.tick;
        for (std::size_t at = 0; at < group.clients.size(); at += cloud::MaxFanOutRecipients) {
            const std::size_t end = std::min(group.clients.size(), at + cloud::MaxFanOutRecipients);
            fanOut.Recipients.resize(end - at);
            for (std::size_t i = at; i < end; ++i) {
                cloud::FanOutRecipient& recipient = fanOut.Recipients[i - at];
                recipient.Player = group.clients[i].first.RawEncoded;
                recipient.Suffix = peer::EncodeSnapshotEcho(group.clients[i].second->lastSendTime, std::move(recipient.Suffix));
            }
            SendToCloud(snapshotFanOut_, Channel::Unreliable);
        }
    }
}

// --- Client replication.

void NetworkRunner::ApplySnapshot(const Bytes& payload) {
    // A late or repeated tick is ignored: never applied, acknowledged or kept
    // as a baseline, so the client never goes back in time.
    auto tick = peer::PeekSnapshotTick(payload);
    if (tick && *tick <= latestSnapshotTick_) {
        drops_.Add(DropReason::Stale);
        return;
    }
    auto decoded = peer::DecodeSnapshot(
        payload,
        [this](std::int32_t t) -> const peer::Snapshot* {
            auto it = received_.find(t);
            return it == received_.end() ? nullptr : &it->second;
        },
        &receivedWords_);
    if (!decoded) {
        Drop(DropReason::Malformed, "[NetworkRunner] Dropped a state message that does not apply.");
        return;
    }
    double now = world().clock().NowSeconds();
    auto previous = received_.find(latestSnapshotTick_);
    const peer::Snapshot* applied = previous == received_.end() ? nullptr : &previous->second;
    latestSnapshotTick_ = decoded->State.Tick;
    const int baselineTick = decoded->Baseline;
    const peer::Snapshot& snapshot = received_[latestSnapshotTick_] = std::move(decoded->State);

    // Our tick runs ahead of the host's by the trip of our input to it and
    // moves by its clock: when the lead grows, the ticks it passes still run,
    // each with its own record; when it shrinks, the tick waits. Only the
    // first state, or one far off, makes it jump.
    inputLead_.Observe(now, latestSnapshotTick_, decoded->Echo, tickRate_);
    inputRedundancy_.Echoed(decoded->Echo);
    // Each copy beyond the base leaves a tick after the one before: the
    // lead grows by as many ticks, so the later copies are in time too.
    const double lead = inputLead_.Ticks() + (inputRedundancy_.Copies() - InputRedundancy::BaseCopies);
    tickOrigin_ = -lead / tickRate_;
    const int due = static_cast<int>(std::floor(now * tickRate_ + lead));
    if (std::abs(due - tick_) > 2 * tickRate_) tick_ = due;

    ApplyObjects(applied, snapshot);
    // Only ticks the host may still use as baselines are kept. A client's
    // acknowledged tick only grows on the host, so what it sends after this
    // message is against this message's baseline or a later one.
    int keepFrom = latestSnapshotTick_ - static_cast<int>(kHistoryTicks);
    if (baselineTick > 0) keepFrom = std::max(keepFrom, baselineTick);
    received_.erase(received_.begin(), received_.lower_bound(keepFrom));
    receivedWords_.Reclaim();
    ReplayHeldRpcs();
}

namespace {

// Whether two states of an object hold the same pose (its last words).
bool SamePose(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    const auto pose = static_cast<std::ptrdiff_t>(NetworkObject::PoseWords);
    return a.size() == b.size() && a.size() >= NetworkObject::PoseWords && std::equal(a.end() - pose, a.end(), b.end() - pose);
}

}  // namespace

// Changes the objects from the state last applied to `snapshot`: removed
// ones go, new ones are placed, and only objects whose words or authority
// changed are written; the transform only when the host's pose changed, so
// a client that moved it keeps it until then. The snapshots and the live
// objects are all id-ordered arrays, so one pass over each finds every
// object, and one whose words the last state shared costs a comparison.
void NetworkRunner::ApplyObjects(const peer::Snapshot* applied, const peer::Snapshot& snapshot) {
    RemoveObjectsNotIn(applied, snapshot);

    std::vector<NetworkObject*> fresh;
    const std::vector<LiveObject>* live = &LiveObjects();
    std::size_t at = 0;
    // Placing or an authority change runs the object's own code, which may
    // change the objects: the live list is looked up again after either.
    auto refind = [&](NetworkId id) {
        live = &LiveObjects();
        at = static_cast<std::size_t>(std::lower_bound(live->begin(), live->end(), id,
                                                       [](const LiveObject& e, NetworkId key) { return e.first < key; }) -
                                      live->begin());
    };
    const peer::ObjectMap::const_iterator noBefore{};
    auto old = applied ? applied->Objects.begin() : noBefore;
    const auto oldEnd = applied ? applied->Objects.end() : noBefore;
    for (const auto& [id, state] : snapshot.Objects) {
        while (at < live->size() && (*live)[at].first < id) ++at;
        while (old != oldEnd && old->first < id) ++old;
        NetworkObject* o = at < live->size() && (*live)[at].first == id ? (*live)[at].second : nullptr;
        const peer::ObjectState* before = nullptr;
        if (o == nullptr) {
            o = PlaceObject(id, state, NetworkTemplateTable::Of(world()));
            refind(id);
            if (o == nullptr) continue;
            fresh.push_back(o);
        } else {
            before = old != oldEnd && old->first == id ? &old->second : nullptr;
            if (before && before->State == state.State && before->InputAuthority == state.InputAuthority) continue;
            if (o->InputAuthority().RawEncoded != state.InputAuthority) {
                o->SetInputAuthority(PlayerRef{state.InputAuthority}, true);
                refind(id);
            }
            if (before && before->State == state.State) continue;
        }
        if (!o->WriteWords(*state.State, !before || !SamePose(*before->State, *state.State)))
            Log::Warning("[NetworkRunner] State of object " + std::to_string(id) + " does not fit its behaviours.");
    }
    if (!unplaced_.Empty()) unplaced_.KeepOnly(snapshot.Objects);
    // Every object has its state before the first Spawned runs.
    for (NetworkObject* o : fresh) CallSpawned(*o);
}

// Built again only when an object came or went or a watched behaviour (a
// NetworkObject among them) changed: until then every one listed lives.
const std::vector<NetworkRunner::LiveObject>& NetworkRunner::LiveObjects() {
    const std::uint64_t watched = world().watchedBehaviourEpoch();
    if (liveObjectsBuilt_ && liveObjectsEpoch_ == objectsEpoch_ && liveObjectsWatched_ == watched) return liveObjects_;
    liveObjects_.clear();
    for (const auto& [id, ref] : objects_)
        if (NetworkObject* o = ref.Get()) liveObjects_.emplace_back(id, o);
    liveObjectsBuilt_ = true;
    liveObjectsEpoch_ = objectsEpoch_;
    liveObjectsWatched_ = watched;
    return liveObjects_;
}

void NetworkRunner::RemoveObjectsNotIn(const peer::Snapshot* applied, const peer::Snapshot& snapshot) {
    std::vector<NetworkObject*> gone;
    auto now = snapshot.Objects.begin();
    auto isGone = [&](NetworkId id) {
        while (now != snapshot.Objects.end() && now->first < id) ++now;
        return now == snapshot.Objects.end() || now->first != id;
    };
    if (applied) {
        for (const auto& [id, state] : applied->Objects)
            if (isGone(id))
                if (NetworkObject* o = FindObject(id); o && o->spawned_) gone.push_back(o);
    } else {
        for (NetworkObject* o : SpawnedObjects())
            if (isGone(o->Id())) gone.push_back(o);
    }
    // A Despawned callback may have removed one of the others meanwhile.
    for (NetworkObject* o : gone)
        if (o->spawned_) RemoveObject(*o, true);
}

// A new object of the snapshot: the placed scene object of its id or a new
// one of its template, adopted with its id. Null (logged) when neither is there.
NetworkObject* NetworkRunner::PlaceObject(NetworkId id, const peer::ObjectState& state,
                                          const NetworkTemplateTable& templates) {
    NetworkObject* o = nullptr;
    if (state.SceneObject) {
        auto placed = sceneObjects_.find(id);
        if (placed != sceneObjects_.end() && placed->second) o = placed->second.Get();
    } else if (const auto* objectTemplate = templates.Find(NetworkPrefabRef{state.Template})) {
        engine::GameObject* go = world().Instantiate(*objectTemplate);
        o = go->GetComponent<NetworkObject>();
        if (o == nullptr) world().Destroy(go);
    }
    if (o == nullptr) {
        if (unplaced_.Failed(id, state))
            Log::Warning("[NetworkRunner] Cannot place networked object " + std::to_string(id) + ".");
        return nullptr;
    }
    unplaced_.Placed(id);
    return Adopt(*o, id, NetworkPrefabRef{state.Template}, PlayerRef{state.InputAuthority});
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
    ++objectsEpoch_;
    return &object;
}

void NetworkRunner::CallSpawned(NetworkObject& object) {
    object.spawned_ = true;
    ++objectsEpoch_;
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
    ++objectsEpoch_;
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
            ++objectsEpoch_;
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

// The active and enabled behaviours of the spawned objects, in tick order,
// in a list the runner keeps for the next walk (a walk inside a walk gets
// one of its own).
NetworkRunner::BehaviourWalk::BehaviourWalk(NetworkRunner& runner) : runner_(runner), items(std::move(runner.walkSpare_)) {
    const std::vector<NetworkBehaviour*>& walked = runner.WalkedBehaviours();
    items.assign(walked.begin(), walked.end());
}

// Built again only when the spawned objects changed or a networked
// behaviour or object of the World (all watched) may have been enabled,
// disabled, (de)activated or destroyed: until then every one listed is
// alive and the same ones are active and enabled.
const std::vector<NetworkBehaviour*>& NetworkRunner::WalkedBehaviours() {
    const std::uint64_t behaviourEpoch = world().watchedBehaviourEpoch();
    if (walkBuilt_ && walkObjectsEpoch_ == objectsEpoch_ && walkBehaviourEpoch_ == behaviourEpoch) return walk_;
    walk_.clear();
    for (const auto& [id, ref] : objects_)
        if (NetworkObject* o = ref.Get(); o && o->spawned_)
            o->ForEachNetworkedBehaviour([&](NetworkBehaviour& b) {
                if (b.isActiveAndEnabled()) walk_.push_back(&b);
            });
    walkBuilt_ = true;
    walkObjectsEpoch_ = objectsEpoch_;
    walkBehaviourEpoch_ = behaviourEpoch;
    return walk_;
}

NetworkRunner::BehaviourWalk::~BehaviourWalk() {
    items.clear();
    runner_.walkSpare_ = std::move(items);
}

void NetworkRunner::NetworkRenderPhase() {
    if (state_ != State::Running) return;
    BehaviourWalk walk(*this);
    for (NetworkBehaviour* b : walk.items) {
        b->DetectChanges();
        // A callback may have destroyed it; its memory lasts the frame.
        if (!b->IsAlive()) continue;
        try {
            b->Render();
        } catch (...) {
            Log::Exception(std::current_exception(), b->TypeName() + ".Render");
        }
        if (state_ != State::Running) return;
    }
}

}  // namespace hs::net
