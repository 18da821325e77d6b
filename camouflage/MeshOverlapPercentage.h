#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Bounds.h"
#include "platform/core/Matrix4x4.h"
#include "platform/core/Vector3.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"

namespace hs {

namespace net {
class NetworkObject;
}
class CharacterBlink;
class GameplayManager;

// Measures, while a match runs, what share of a hider's pose mesh lies in
// scenery or other characters. From blinkStartPercent on the owner is told
// it is buried and, five seconds later, the character blinks on every peer
// (each measures with its own copy of the scene); at blinkStopPercent or
// less it all stops.
class MeshOverlapPercentage final : public engine::Behaviour {
public:
    struct WeightedVertex {
        Vector3 Position;
        int Count = 0;
    };

    static constexpr float MinCheckInterval = 0.02f;
    static constexpr float BuriedBlinkDelay = 5;
    static constexpr std::size_t InitialHitBuffer = 16;

    engine::Ref<render::MeshFilter> meshFilter;
    int overlapLayer = ~0;
    float checkRadius = 0.03f;
    float checkInterval = 0.2f;
    engine::Ref<engine::Transform> selfRoot;
    engine::Ref<CharacterBlink> characterBlink;
    float blinkStartPercent = 20;
    float blinkStopPercent = 15;

    float OverlapPercent() const { return overlapPercent; }

    // One frame's work: `now` on the game clock, and whether the room's
    // match is in progress.
    void Tick(double now, bool matchInProgress);
    // True when the holder's mesh is not the cached one (or `force`): the
    // cache is then built again.
    bool RefreshMeshCache(bool force = false);
    float CalculateOverlapPercent();
    void CollectSelfColliders();

    // --- What tests and benchmarks read.
    const std::vector<WeightedVertex>& UniqueVertices() const { return uniqueVertices; }
    bool BlinkActive() const { return blinkActive; }
    double NextCheckTime() const { return nextCheckTime; }
    // The share of one check interval by which this copy's first check is late.
    float StaggerFraction() const;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct PositionKey {
        std::uint32_t x, y, z;
        bool operator==(const PositionKey&) const = default;
    };
    struct PositionHash {
        std::size_t operator()(const PositionKey& k) const;
    };
    static PositionKey KeyOf(Vector3 p);

    float Interval() const;
    void ScheduleFirstCheck(double now);
    bool IsMatchInProgress();
    bool IsForeign(const physics::Collider* collider) const;
    template <class Query>
    bool HasExternalOverlap(Query&& query);
    long long BuriedCount(const Matrix4x4& m, float radius);
    void CollectCandidates(Vector3 center, Vector3 halfExtents);
    void UpdateBlinkState();
    void ResetBlinkState();
    bool IsOwnerPlayer() const;
    void SetBuriedNotice(bool shown) const;
    engine::Coroutine BuriedBlinkDelayRoutine();

    float overlapPercent = 0;
    std::unordered_set<const physics::Collider*> selfColliders;
    // The same, as the list the queries leave out before any narrow test.
    std::vector<physics::Collider*> selfColliderList;
    std::vector<Vector3> meshVertices;
    std::vector<WeightedVertex> uniqueVertices;
    std::unordered_map<PositionKey, int, PositionHash> vertexIndices;
    std::vector<physics::Collider*> overlapHits = std::vector<physics::Collider*>(InitialHitBuffer);
    // The positions of uniqueVertices, as the list the colliders test.
    std::vector<Vector3> uniquePositions;
    // Foreign colliders near the mesh this measurement, and whether one of
    // them touches each unique position; kept between measurements so that
    // none allocates once warm.
    std::vector<physics::Collider*> candidates;
    std::vector<std::uint8_t> vertexBuried;
    std::shared_ptr<render::Mesh> cachedMesh;
    double nextCheckTime = 0;
    bool wasChecking = false;
    bool blinkActive = false;
    engine::CoroutineHandle blinkDelayRoutine;
    engine::Ref<GameplayManager> gameplayManager;
    engine::Ref<net::NetworkObject> ownerNetworkObject;
};

}  // namespace hs
