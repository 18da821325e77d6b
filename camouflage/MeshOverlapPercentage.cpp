/*
 * Measures the share of a character's mesh vertices that touch colliders other than its own, and
 * starts a notice and a blink when that share is high. Update feeds Tick, which during a match
 * measures at intervals and passes the result to UpdateBlinkState. A measurement goes from cheap
 * to costly: one box query, then a candidate list, then a sphere per distinct vertex. The
 * character's colliders and the vertex cache are gathered on waking, when the mesh changes and
 * when a match ends. All box queries share one hit buffer, which only grows.
 */
#include "camouflage/MeshOverlapPercentage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>

#include "foundation/ToastManager.h"
#include "match/GameplayManager.h"
#include "platform/core/Log.h"
#include "platform/core/Matrix4x4.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/net/NetworkObject.h"
#include "platform/physics/Physics.h"
#include "player/CharacterBlink.h"

namespace hs {

namespace {

constexpr auto kIgnoreTriggers = physics::QueryTriggerInteraction::Ignore;
// Wider than the rounding of a box query's edges, so that the candidates
// hold every collider the exact box and the vertex spheres can meet.
constexpr float kCandidateMargin = 0.05f;

}  // namespace

std::size_t MeshOverlapPercentage::PositionHash::operator()(const PositionKey& k) const {
    // Multiplying between the parts makes their order count, and the final shift folds high bits
    // into the low ones. Overflow just wraps, as the type is unsigned.
    std::uint64_t h = k.x;
    h = h * 0x9E3779B97F4A7C15ull ^ k.y;
    h = h * 0x9E3779B97F4A7C15ull ^ k.z;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

// Equal positions share a key: -0 and 0 are one position.
MeshOverlapPercentage::PositionKey MeshOverlapPercentage::KeyOf(Vector3 p) {
    // Adding +0 turns -0 into 0 and leaves other numbers as they are. The match is bit for bit, so
    // positions a rounding error apart stay separate.
    return {std::bit_cast<std::uint32_t>(p.x + 0.0f), std::bit_cast<std::uint32_t>(p.y + 0.0f),
            std::bit_cast<std::uint32_t>(p.z + 0.0f)};
}

void MeshOverlapPercentage::Awake() {
    if (!meshFilter) meshFilter = GetComponent<render::MeshFilter>();
    if (!selfRoot) selfRoot = transform()->root();
    if (!characterBlink) characterBlink = GetComponentInParent<CharacterBlink>(true);
    ownerNetworkObject = GetComponentInParent<net::NetworkObject>(true);
    // Needs selfRoot, and the next call needs meshFilter, so both come after the lookups above.
    CollectSelfColliders();
    RefreshMeshCache(true);
}

void MeshOverlapPercentage::Start() { gameplayManager = world().FindObjectOfType<GameplayManager>(true); }

void MeshOverlapPercentage::OnEnable() { ScheduleFirstCheck(world().time().time); }

void MeshOverlapPercentage::Update() {
    Tick(world().time().time, IsMatchInProgress());
}

void MeshOverlapPercentage::OnDisable() {
    ResetBlinkState();
    overlapPercent = 0;
    wasChecking = false;
}

void MeshOverlapPercentage::OnDestroy() { ResetBlinkState(); }

// The lower limit keeps a zero or negative setting from causing a check on every tick.
float MeshOverlapPercentage::Interval() const { return std::max(checkInterval, MinCheckInterval); }

// Spreads the characters' checks over one interval.
float MeshOverlapPercentage::StaggerFraction() const {
    // The unsigned cast keeps the remainder within 0 to 16 for negative ids too. Id 20 gives 3, so
    // its first check comes 3/17, about 0.18, of an interval after scheduling.
    const std::uint32_t r = static_cast<std::uint32_t>(GetInstanceID()) % 17u;
    return static_cast<float>(r) / 17.0f;
}

void MeshOverlapPercentage::ScheduleFirstCheck(double now) { nextCheckTime = now + Interval() * StaggerFraction(); }

// The room's match state may come after this character; it is looked for
// again while missing.
bool MeshOverlapPercentage::IsMatchInProgress() {
    if (!gameplayManager) gameplayManager = world().FindObjectOfType<GameplayManager>(true);
    return gameplayManager && gameplayManager->CurrentGameState() == GameState::GameInProgress;
}

// wasChecking remembers whether the last tick was in a match, so the setup and the clean-up each
// run once, at the change.
void MeshOverlapPercentage::Tick(double now, bool matchInProgress) {
    if (matchInProgress) {
        if (!wasChecking) {
            wasChecking = true;
            ScheduleFirstCheck(now);
        }
        // Tested on every tick, ahead of the timer, so a swapped mesh never keeps the old mesh's
        // percentage. The due time is left as it was, and measuring resumes on a later tick.
        if (RefreshMeshCache()) {
            overlapPercent = 0;
            ResetBlinkState();
            CollectSelfColliders();
            return;
        }
        if (now < nextCheckTime) return;
        // Counted from now and not from the missed time, so a long frame is followed by one check
        // and not by several in a row.
        nextCheckTime = now + Interval();
        overlapPercent = CalculateOverlapPercent();
        UpdateBlinkState();
        return;
    }
    if (!wasChecking) return;
    ResetBlinkState();
    overlapPercent = 0;
    wasChecking = false;
    nextCheckTime = 0;
    // Gathered again between matches, so the next one starts with the current colliders and mesh.
    CollectSelfColliders();
    RefreshMeshCache(true);
}

// The same colliders are held twice: the set answers IsForeign quickly, the list is what the box
// queries take.
void MeshOverlapPercentage::CollectSelfColliders() {
    selfColliders.clear();
    selfColliderList.clear();
    if (engine::Transform* root = selfRoot.Get())
        selfColliderList = root->gameObject()->GetComponentsInChildren<physics::Collider>(true);
    selfColliders.insert(selfColliderList.begin(), selfColliderList.end());
}

// True means the cache was rebuilt, even if it is now empty. The mesh is remembered before the
// readable test, so an unreadable one is warned about once and not on every tick.
bool MeshOverlapPercentage::RefreshMeshCache(bool force) {
    std::shared_ptr<render::Mesh> mesh = meshFilter ? meshFilter->sharedMesh() : nullptr;
    if (mesh == cachedMesh && !force) return false;
    cachedMesh = mesh;
    meshVertices.clear();
    uniqueVertices.clear();
    vertexIndices.clear();
    uniquePositions.clear();
    if (!mesh) return true;
    if (!mesh->isReadable()) {
        Log::Warning("MeshOverlapPercentage: mesh '" + mesh->name + "' is not readable; it counts as clear.");
        return true;
    }
    meshVertices = mesh->vertices();
    uniqueVertices.reserve(meshVertices.size());
    for (const Vector3& v : meshVertices) {
        // The index offered is the one a new vertex would get; a known position returns its
        // earlier index instead. A cube of 24 vertices with three at each corner becomes 8 entries
        // with a Count of 3.
        auto [it, added] = vertexIndices.try_emplace(KeyOf(v), static_cast<int>(uniqueVertices.size()));
        if (added) uniqueVertices.push_back({v, 0});
        // Entries start at 0 and are raised here, so the counts add up to meshVertices.size(), the
        // divisor of the percentage.
        ++uniqueVertices[static_cast<std::size_t>(it->second)].Count;
    }
    // Runs parallel to uniqueVertices: BuriedCount relies on equal indices in both.
    uniquePositions.reserve(uniqueVertices.size());
    for (const WeightedVertex& v : uniqueVertices) uniquePositions.push_back(v.Position);
    return true;
}

bool MeshOverlapPercentage::IsForeign(const physics::Collider* collider) const {
    if (collider == nullptr || selfColliders.count(collider)) return false;
    const engine::Transform* root = selfRoot.Get();
    // The hierarchy test catches colliders added under the root since the set was last gathered.
    return root == nullptr || !collider->transform()->IsChildOf(root);
}

// The first foreign collider answers; a buffer full of the character's own
// colliders is doubled and the query run again.
template <class Query>
bool MeshOverlapPercentage::HasExternalOverlap(Query&& query) {
    for (;;) {
        // The span is made anew on each pass because resizing can move the buffer.
        const int count = query(std::span<physics::Collider*>(overlapHits));
        for (int i = 0; i < count; ++i)
            if (IsForeign(overlapHits[static_cast<std::size_t>(i)])) return true;
        // A count below the size proves that no hit was cut off. The buffer must never be empty,
        // since doubling zero would keep the loop going for ever.
        if (static_cast<std::size_t>(count) < overlapHits.size()) return false;
        overlapHits.resize(overlapHits.size() * 2);
    }
}

void MeshOverlapPercentage::CollectCandidates(Vector3 center, Vector3 halfExtents) {
    candidates.clear();
    const Vector3 margin(kCandidateMargin, kCandidateMargin, kCandidateMargin);
    int count = 0;
    for (;;) {
        count = physics::Physics::OverlapBoxNonAlloc(center, halfExtents + margin, overlapHits, selfColliderList,
                                                     overlapLayer, kIgnoreTriggers);
        // Unlike HasExternalOverlap this needs the full list, so it grows the buffer before
        // looking at any hit.
        if (static_cast<std::size_t>(count) < overlapHits.size()) break;
        overlapHits.resize(overlapHits.size() * 2);
    }
    for (int i = 0; i < count; ++i) {
        physics::Collider* c = overlapHits[static_cast<std::size_t>(i)];
        if (IsForeign(c)) candidates.push_back(c);
    }
}

// The same answer as a sphere query of the whole scene per vertex: every
// foreign collider a vertex's sphere can touch is a candidate. Each
// candidate takes all vertices at once in the mesh's frame, skipping those
// already buried.
long long MeshOverlapPercentage::BuriedCount(const Matrix4x4& m, float radius) {
    const std::size_t n = uniqueVertices.size();
    // One set of flags serves all candidates, so a vertex touched by two colliders is still
    // counted once.
    vertexBuried.assign(n, 0);
    for (physics::Collider* c : candidates)
        physics::Physics::MarkSpheresTouching(*c, m, uniquePositions, radius, vertexBuried);
    long long buried = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (vertexBuried[i]) buried += uniqueVertices[i].Count;
    return buried;
}

float MeshOverlapPercentage::CalculateOverlapPercent() {
    RefreshMeshCache();
    // Vertices are present only when cachedMesh is set, so this test also covers its use below.
    if (meshVertices.empty() || !meshFilter) return 0;
    const Matrix4x4 m = meshFilter->transform()->localToWorldMatrix();
    const float r = std::max(checkRadius, 0.0f);

    const Bounds& local = cachedMesh->bounds();
    const Vector3 center = m.MultiplyPoint3x4(local.center);
    const Vector3 e = local.extents;
    // The world box around the turned local box: each half size sums the extents by the absolute
    // matrix row, plus the sphere radius. Extents (1, 2, 0.5) turned 90 degrees about z with r =
    // 0.1 give (2.1, 1.1, 0.6).
    Vector3 half;
    for (int i = 0; i < 3; ++i)
        half[i] = std::fabs(m(i, 0)) * e.x + std::fabs(m(i, 1)) * e.y + std::fabs(m(i, 2)) * e.z + r;
    const bool near = HasExternalOverlap([&](std::span<physics::Collider*> hits) {
        return physics::Physics::OverlapBoxNonAlloc(center, half, hits, selfColliderList, overlapLayer,
                                                    kIgnoreTriggers);
    });
    // With nothing foreign in the box, no vertex sphere can touch anything, and the work per
    // vertex is skipped.
    if (!near) return 0;

    CollectCandidates(center, half);
    const long long buried = BuriedCount(m, r);
    // Both numbers include repeated vertices, so 6 buried of 24 give 25.
    return static_cast<float>(static_cast<double>(buried) / static_cast<double>(meshVertices.size()) * 100.0);
}

void MeshOverlapPercentage::UpdateBlinkState() {
    if (!characterBlink) return;
    // Two limits keep the state from flickering: with a start of 30 and a stop of 20, a value of
    // 25 changes nothing. The stop must be below the start, or the test further down would end the
    // blink in the call that began it.
    if (!blinkActive && overlapPercent >= blinkStartPercent) {
        blinkActive = true;
        if (blinkDelayRoutine.IsRunning()) StopCoroutine(blinkDelayRoutine);
        blinkDelayRoutine = StartCoroutine(BuriedBlinkDelayRoutine());
    }
    if (blinkActive && overlapPercent <= blinkStopPercent) ResetBlinkState();
}

// The notice shows at once and the blink follows after the delay, so a brief burial ends without
// blinking.
engine::Coroutine MeshOverlapPercentage::BuriedBlinkDelayRoutine() {
    SetBuriedNotice(true);
    co_await engine::WaitForSeconds(BuriedBlinkDelay);
    // The handle is dropped before the blink starts, so a later reset finds no routine to stop.
    blinkDelayRoutine = {};
    if (blinkActive)
        if (CharacterBlink* blink = characterBlink.Get()) blink->PlayBlinkUntilStopped();
}

// Can be called in any state: it stops a waiting routine, hides the notice and stops the blink
// whether or not blinkActive was set.
void MeshOverlapPercentage::ResetBlinkState() {
    if (blinkDelayRoutine.IsRunning()) StopCoroutine(blinkDelayRoutine);
    blinkDelayRoutine = {};
    SetBuriedNotice(false);
    if (CharacterBlink* blink = characterBlink.Get()) blink->StopBlink();
    blinkActive = false;
}

bool MeshOverlapPercentage::IsOwnerPlayer() const {
    const net::NetworkObject* owner = ownerNetworkObject.Get();
    // A character without a network object counts as the player's own.
    return owner == nullptr || owner->HasInputAuthority();
}

void MeshOverlapPercentage::SetBuriedNotice(bool shown) const {
    // Characters of other players are measured here too, and must not show or hide this player's
    // message.
    if (!IsOwnerPlayer()) return;
    ToastManager* toasts = ToastManager::Instance();
    if (toasts == nullptr) return;
    if (shown) toasts->ShowBuriedMessage();
    else toasts->HideBuriedMessage();
}

}  // namespace hs
