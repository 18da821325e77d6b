#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "platform/core/Matrix4x4.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Ray.h"
#include "platform/core/Vector3.h"
#include "platform/physics/Collider.h"
#include "platform/physics/QueryTriggerInteraction.h"
#include "platform/physics/RaycastHit.h"

namespace hs::physics {

// Queries against the collision worlds of every loaded scene of the current
// World, as one. Units are metres; Y is up in a left-handed frame.
//
// Every query takes a layer mask (bit n = layer n), a maximum distance
// (+infinity: unbounded) and a trigger rule. A non-finite origin, direction,
// point or size, a NaN or negative distance, a zero direction or a negative
// radius is no hit (false, 0 or empty), never a fault.
//
// - A ray never reports a collider that contains its origin.
// - The All and NonAlloc forms of a shape cast report every collider the
//   shape already overlaps where it starts, at distance 0 with a zero point
//   and the normal opposite the direction, besides what it meets on the way.
// - The single-result shape casts (SphereCast, CapsuleCast) skip colliders
//   the shape starts in and answer the nearest other hit.
// - Overlap queries report every collider touched (touching counts).
// - A NonAlloc form fills the caller's buffer and answers how many it wrote;
//   no order is promised (with more hits than room a cast keeps the
//   nearest, an overlap any). The All forms are unordered too.
// - Each collider is reported at most once per query (its nearest hit).
class Physics {
public:
    static constexpr int kIgnoreRaycastLayer = 2;
    static constexpr int AllLayers = ~0;
    static constexpr int IgnoreRaycastLayers = 1 << kIgnoreRaycastLayer;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayers;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // --- Settings of the current World.
    // What QueryTriggerInteraction::UseGlobal means: true (the default)
    // reports triggers.
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);
    // Whether rays meet mesh triangles from behind (default false).
    static bool queriesHitBackfaces();
    static void SetQueriesHitBackfaces(bool value);
    // Layer pairs that never collide (character controllers read it);
    // every pair collides by default.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // Brings every collider to its object's pose now (queries do it).
    static void SyncTransforms();

    // --- Rays.
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance = kInfinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance = kInfinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(
        Vector3 origin, Vector3 direction, float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(
        const Ray& ray, float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static int RaycastNonAlloc(Vector3 origin, Vector3 direction, std::span<RaycastHit> results,
                               float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                               QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static int RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance = kInfinity,
                               int layerMask = DefaultRaycastLayers,
                               QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);

    // --- Sphere casts: a sphere of `radius` swept from `origin`.
    static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hitInfo,
                           float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static bool SphereCast(const Ray& ray, float radius, RaycastHit& hitInfo, float maxDistance = kInfinity,
                           int layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> SphereCastAll(
        Vector3 origin, float radius, Vector3 direction, float maxDistance = kInfinity,
        int layerMask = DefaultRaycastLayers,
        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> SphereCastAll(
        const Ray& ray, float radius, float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static int SphereCastNonAlloc(Vector3 origin, float radius, Vector3 direction, std::span<RaycastHit> results,
                                  float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                                  QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);

    // --- Capsule casts: the capsule round the segment point1-point2 (the
    // centres of its caps; equal points make a sphere).
    static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, RaycastHit& hitInfo,
                            float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                            QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> CapsuleCastAll(
        Vector3 point1, Vector3 point2, float radius, Vector3 direction, float maxDistance = kInfinity,
        int layerMask = DefaultRaycastLayers,
        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static int CapsuleCastNonAlloc(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                   std::span<RaycastHit> results, float maxDistance = kInfinity,
                                   int layerMask = DefaultRaycastLayers,
                                   QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);

    // --- Overlaps: every collider touching the shape.
    static std::vector<Collider*> OverlapSphere(
        Vector3 position, float radius, int layerMask = AllLayers,
        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static int OverlapSphereNonAlloc(Vector3 position, float radius, std::span<Collider*> results,
                                     int layerMask = AllLayers,
                                     QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    // A box of the given half extents, turned by `orientation`.
    static std::vector<Collider*> OverlapBox(
        Vector3 center, Vector3 halfExtents, Quaternion orientation = Quaternion::identity, int layerMask = AllLayers,
        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static int OverlapBoxNonAlloc(Vector3 center, Vector3 halfExtents, std::span<Collider*> results,
                                  Quaternion orientation = Quaternion::identity, int layerMask = AllLayers,
                                  QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    // The same two, not testing the colliders in `ignore` at all (a
    // character's own parts, which would otherwise cost a narrow test each).
    static int OverlapSphereNonAlloc(Vector3 position, float radius, std::span<Collider*> results,
                                     std::span<Collider* const> ignore, int layerMask,
                                     QueryTriggerInteraction queryTriggerInteraction);
    static int OverlapBoxNonAlloc(Vector3 center, Vector3 halfExtents, std::span<Collider*> results,
                                  std::span<Collider* const> ignore, int layerMask,
                                  QueryTriggerInteraction queryTriggerInteraction);
    // Whether a sphere touches this one collider, as OverlapSphere would
    // find it: a cheap exact test for a caller that already knows which
    // colliders are near. A disabled or inactive collider touches nothing.
    static bool SphereTouches(const Collider& collider, Vector3 position, float radius);
    // The same for many spheres of one radius against one collider, round
    // points in a frame of their own (a mesh's vertices and its
    // local-to-world matrix), each brought into the collider's frame once:
    // marks in `touched` (at least one entry per point) those whose sphere
    // touches it and leaves the others as they were; points already marked
    // are not tested again, so one list can be marked against several
    // colliders.
    static void MarkSpheresTouching(const Collider& collider, const Matrix4x4& pointsToWorld,
                                    std::span<const Vector3> points, float radius, std::span<std::uint8_t> touched);
    static std::vector<Collider*> OverlapCapsule(
        Vector3 point0, Vector3 point1, float radius, int layerMask = AllLayers,
        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static int OverlapCapsuleNonAlloc(Vector3 point0, Vector3 point1, float radius, std::span<Collider*> results,
                                      int layerMask = AllLayers,
                                      QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
};

}  // namespace hs::physics
