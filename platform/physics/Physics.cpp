/*
 * Answers ray, sphere, capsule and box queries against the current PhysicsWorld. The public forms
 * are thin: they pass through RayInto, CapsuleSweep or OverlapInto, which sync the world, build a
 * filter and let the detail collectors fill a list. Closest-hit and buffer forms work in scratch
 * lists kept per thread, then copy out what is wanted. Input that names no query yields false, 0
 * or an empty list instead of an error. The sphere-touch tests stand apart, as they look at one
 * given collider, and the settings are read from and written to the current world.
 */
#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/Queries.h"
#include "platform/physics/detail/Shapes.h"

namespace hs::physics {

namespace {

using detail::Finite;
using detail::MakeFilter;
using detail::QueryFilter;

// A radius-0 sweep is a sweep of a point; Bullet needs some size.
constexpr float kPointRadius = 1e-4f;

// A cast's start, unit direction and length, or nothing when its input
// cannot name one.
struct Cast {
    Vector3 origin;
    Vector3 direction;
    // In world units along the unit direction. May be infinite, which SweepLength cuts down.
    float maxDistance;
};

std::optional<Cast> MakeCast(Vector3 origin, Vector3 direction, float maxDistance) {
    // NaN needs its own test because NaN < 0 is false. Infinity is let through as a cast without a
    // limit.
    if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance) || maxDistance < 0) return std::nullopt;
    float length = direction.magnitude();
    // Written as a negation so that a NaN length fails too. Finite components can still overflow
    // to an infinite length, hence the second test.
    if (!(length > 1e-6f) || !std::isfinite(length)) return std::nullopt;
    // The direction's length does not stretch the cast: direction (0, 0, 5) with maxDistance 10
    // becomes (0, 0, 1) and still 10.
    return Cast{origin, direction / length, maxDistance};
}

// The distance to sweep: what was asked, cut to where nothing can be.
float SweepLength(detail::Scenes scenes, const Cast& cast, float extent) {
    // The extent is how far the shape reaches from its centre, 0 for a ray, so that its size
    // counts in the cut as well as its path.
    return std::min(cast.maxDistance, detail::Reach(scenes, cast.origin, extent));
}

// Zero is valid and means a point; callers that build a shape raise it to kPointRadius. The finite
// test also refuses NaN.
bool ValidRadius(float radius) { return std::isfinite(radius) && radius >= 0; }

// The capsule round point1-point2 as a Bullet shape and its pose, or a
// sphere when the points meet.
struct CapsuleShape {
    std::unique_ptr<btConvexShape> shape;
    btTransform pose;
    // The farthest the surface lies from the pose's origin: the radius, plus half the segment for
    // a capsule.
    float extent;
};

// Points (0, 0, 0) and (0, 2, 0) with radius 0.5 give centre (0, 1, 0), length 2 and extent 0.5 +
// 1 = 1.5.
CapsuleShape MakeCapsuleShape(Vector3 point1, Vector3 point2, float radius) {
    radius = std::max(radius, kPointRadius);
    Vector3 axis = point2 - point1;
    float length = axis.magnitude();
    Vector3 centre = (point1 + point2) * 0.5f;
    // Below this length the axis cannot be divided into a dependable direction, so the turn is
    // skipped and a sphere stands in.
    if (length < 1e-6f) return {std::make_unique<btSphereShape>(radius), detail::ToBt(centre, Quaternion::identity), radius};
    Quaternion turn = Quaternion::FromToRotation(Vector3::up, axis / length);
    // Bullet's capsule runs along y and takes the distance between the cap centres, without the
    // caps, so length goes in as it is and the turn starts from up.
    return {std::make_unique<btCapsuleShape>(radius, length), detail::ToBt(centre, turn), radius + length * 0.5f};
}

// Every hit of a shape cast: what the shape starts in at distance 0, then
// what it meets on the way.
void SweepAll(detail::Scenes scenes, const btConvexShape& shape, const btTransform& pose, const Cast& cast,
              float extent, QueryFilter filter, std::vector<RaycastHit>& hits, std::vector<Collider*>& inside) {
    // Cleared here because TheScratch leaves this list alone. It holds what the shape overlaps
    // before it moves.
    inside.clear();
    detail::CollectOverlaps(scenes, shape, pose, filter, inside);
    for (Collider* collider : inside) {
        RaycastHit hit;
        hit.collider = collider;
        // An overlap at the start has no surface that was met, so the normal simply faces back
        // along the cast.
        hit.normal = -cast.direction;
        hits.push_back(hit);
    }
    // These are already in the list at distance 0; without the skip the sweep could report them a
    // second time. The filter is a copy, so the caller's stays unchanged.
    filter.skip = inside;
    detail::CollectSweep(scenes, shape, pose, cast.direction, SweepLength(scenes, cast, extent), filter, false, false,
                         hits);
}

// The nearest hit of a shape cast among colliders it does not start in.
bool SweepClosest(detail::Scenes scenes, const btConvexShape& shape, const btTransform& pose, const Cast& cast,
                  float extent, QueryFilter filter, RaycastHit& hitInfo, std::vector<RaycastHit>& hits,
                  std::vector<Collider*>& inside) {
    inside.clear();
    detail::CollectOverlaps(scenes, shape, pose, filter, inside);
    // What the shape starts in is left out altogether here, whereas SweepAll lists it at distance
    // 0. A sphere that begins inside a wall therefore reports the next collider beyond it.
    filter.skip = inside;
    hits.clear();
    detail::CollectSweep(scenes, shape, pose, cast.direction, SweepLength(scenes, cast, extent), filter, true, false,
                         hits);
    // On a miss hitInfo is not written, so the caller's earlier value stays.
    if (hits.empty()) return false;
    hitInfo = hits.front();
    return true;
}

// The nearest hits that fit the buffer.
int Fill(std::vector<RaycastHit>& hits, std::span<RaycastHit> results) {
    // With distances 9, 2, 7, 4, 1 and room for three, the buffer gets 1, 2 and 4, in no promised
    // order. Entries past the returned count are not touched.
    std::size_t count = std::min(hits.size(), results.size());
    if (hits.size() > results.size()) {
        // Partitions instead of sorting: the nearest count hits end up in front, which is all the
        // copy needs. It runs only when hits are left over, so its middle position is a real
        // element.
        std::nth_element(hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(count), hits.end(),
                         [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    }
    std::copy_n(hits.begin(), count, results.begin());
    return static_cast<int>(count);
}

// Overlaps carry no distance, so a short buffer keeps the first colliders found.
int Fill(const std::vector<Collider*>& found, std::span<Collider*> results) {
    std::size_t count = std::min(found.size(), results.size());
    std::copy_n(found.begin(), count, results.begin());
    return static_cast<int>(count);
}

// Scratch lists reused by every query of a thread, so the buffer forms
// allocate nothing once warm.
struct Scratch {
    std::vector<RaycastHit> hits;
    std::vector<Collider*> colliders;
    // Colliders a sweep starts in. The sweeps clear it themselves, and filter.skip refers to it
    // while they run, so it must not change during the collection.
    std::vector<Collider*> inside;
};
// Emptying a vector keeps its storage, which is what saves the allocations. All queries of a
// thread share this one object: a second call wipes the hits and colliders of the first, so
// results must be copied out before another query begins.
Scratch& TheScratch() {
    thread_local Scratch scratch;
    scratch.hits.clear();
    scratch.colliders.clear();
    return scratch;
}

// --- The three kinds of query, each into a list, behind every form.

bool RayInto(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QueryTriggerInteraction rule,
             bool closestOnly, std::vector<RaycastHit>& hits) {
    // Checked before the world is synced, so a cast that cannot be made costs next to nothing.
    auto cast = MakeCast(origin, direction, maxDistance);
    if (!cast) return false;
    PhysicsWorld& world = PhysicsWorld::Current();
    const auto& scenes = world.SyncLayers(layerMask);
    if (scenes.empty()) return false;
    float length = SweepLength(scenes, *cast, 0);
    // A ray of no length meets nothing. Sweeps have no such stop, because a shape that does not
    // move may still overlap something at its start.
    if (length <= 0) return false;
    detail::CollectRay(scenes, cast->origin, cast->direction, length, MakeFilter(world, layerMask, rule), closestOnly,
                       hits);
    return !hits.empty();
}

// Closest writes through the `closest` pointer, which must then not be null. All ignores the
// pointer and leaves its hits in the scratch list.
enum class SweepForm { Closest, All };

bool SweepInto(const btConvexShape& shape, const btTransform& pose, float extent, Vector3 origin, Vector3 direction,
               float maxDistance, int layerMask, QueryTriggerInteraction rule, SweepForm form, RaycastHit* closest,
               Scratch& scratch) {
    // The origin serves the length cut only, while the pose places the shape, so callers must pass
    // the pose's own centre as the origin.
    auto cast = MakeCast(origin, direction, maxDistance);
    if (!cast) return false;
    PhysicsWorld& world = PhysicsWorld::Current();
    const auto& scenes = world.SyncAll();
    if (scenes.empty()) return false;
    QueryFilter filter = MakeFilter(world, layerMask, rule);
    if (form == SweepForm::Closest)
        return SweepClosest(scenes, shape, pose, *cast, extent, filter, *closest, scratch.hits, scratch.inside);
    SweepAll(scenes, shape, pose, *cast, extent, filter, scratch.hits, scratch.inside);
    // Tells of this query alone only because the list came in empty, which TheScratch sees to.
    return !scratch.hits.empty();
}

void OverlapInto(const btCollisionShape& shape, const btTransform& pose, int layerMask, QueryTriggerInteraction rule,
                 std::vector<Collider*>& out, std::span<Collider* const> ignore = {}) {
    PhysicsWorld& world = PhysicsWorld::Current();
    const auto& scenes = world.SyncLayers(layerMask);
    if (scenes.empty()) return;
    detail::QueryFilter filter = MakeFilter(world, layerMask, rule);
    // The caller's list is referred to only until this function returns. With the default empty
    // span nothing is skipped.
    filter.skip = ignore;
    detail::CollectOverlaps(scenes, shape, pose, filter, out);
}

// Sphere and capsule casts share one body; a sphere is a capsule whose
// points meet.
bool CapsuleSweep(Vector3 point1, Vector3 point2, float radius, Vector3 direction, float maxDistance, int layerMask,
                  QueryTriggerInteraction rule, SweepForm form, RaycastHit* closest, Scratch& scratch) {
    // Guards MakeCapsuleShape, which does not check its input. The direction and distance are
    // checked later, in MakeCast.
    if (!Finite(point1) || !Finite(point2) || !ValidRadius(radius)) return false;
    CapsuleShape capsule = MakeCapsuleShape(point1, point2, radius);
    // The midpoint equals the centre of capsule.pose, as SweepInto needs.
    return SweepInto(*capsule.shape, capsule.pose, capsule.extent, (point1 + point2) * 0.5f, direction, maxDistance,
                     layerMask, rule, form, closest, scratch);
}

}  // namespace

// --- Settings.

bool Physics::queriesHitTriggers() { return PhysicsWorld::Current().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool value) { PhysicsWorld::Current().queriesHitTriggers = value; }
bool Physics::queriesHitBackfaces() { return PhysicsWorld::Current().queriesHitBackfaces; }
void Physics::SetQueriesHitBackfaces(bool value) { PhysicsWorld::Current().queriesHitBackfaces = value; }
void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    PhysicsWorld::Current().IgnoreLayerCollision(layer1, layer2, ignore);
}
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    return PhysicsWorld::Current().GetIgnoreLayerCollision(layer1, layer2);
}
// Sweeps make this same call before they look, so no sweep needs it first.
void Physics::SyncTransforms() { PhysicsWorld::Current().SyncAll(); }

// --- Rays.

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QueryTriggerInteraction q) {
    // Takes the same path as the form with a hit and drops the details.
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, q);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
    Scratch& scratch = TheScratch();
    if (!RayInto(origin, direction, maxDistance, layerMask, q, true, scratch.hits)) return false;
    // The closest-only search leaves its result at the front. A miss returns before this, so
    // hitInfo then keeps its old value.
    hitInfo = scratch.hits.front();
    return true;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance, int layerMask, QueryTriggerInteraction q) {
    return Raycast(ray.origin, ray.direction(), hitInfo, maxDistance, layerMask, q);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                            QueryTriggerInteraction q) {
    // Collects straight into the list it returns, with no scratch and no copy.
    std::vector<RaycastHit> hits;
    RayInto(origin, direction, maxDistance, layerMask, q, false, hits);
    return hits;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction q) {
    return RaycastAll(ray.origin, ray.direction(), maxDistance, layerMask, q);
}

// Answers how many entries were written, at most the buffer's size. A full buffer may mean that
// hits were left out; Fill keeps the nearest.
int Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction, std::span<RaycastHit> results, float maxDistance,
                             int layerMask, QueryTriggerInteraction q) {
    Scratch& scratch = TheScratch();
    RayInto(origin, direction, maxDistance, layerMask, q, false, scratch.hits);
    return Fill(scratch.hits, results);
}

int Physics::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance, int layerMask,
                             QueryTriggerInteraction q) {
    return RaycastNonAlloc(ray.origin, ray.direction(), results, maxDistance, layerMask, q);
}

// --- Sphere casts.

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                         int layerMask, QueryTriggerInteraction q) {
    // The same point twice has length 0, which takes the sphere branch of MakeCapsuleShape.
    return CapsuleSweep(origin, origin, radius, direction, maxDistance, layerMask, q, SweepForm::Closest, &hitInfo,
                        TheScratch());
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hitInfo, float maxDistance, int layerMask,
                         QueryTriggerInteraction q) {
    return SphereCast(ray.origin, radius, ray.direction(), hitInfo, maxDistance, layerMask, q);
}

std::vector<RaycastHit> Physics::SphereCastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                               int layerMask, QueryTriggerInteraction q) {
    Scratch& scratch = TheScratch();
    CapsuleSweep(origin, origin, radius, direction, maxDistance, layerMask, q, SweepForm::All, nullptr, scratch);
    // Returned as a copy, so the scratch list keeps its storage and the caller's list survives the
    // next query.
    return scratch.hits;
}

std::vector<RaycastHit> Physics::SphereCastAll(const Ray& ray, float radius, float maxDistance, int layerMask,
                                               QueryTriggerInteraction q) {
    return SphereCastAll(ray.origin, radius, ray.direction(), maxDistance, layerMask, q);
}

int Physics::SphereCastNonAlloc(Vector3 origin, float radius, Vector3 direction, std::span<RaycastHit> results,
                                float maxDistance, int layerMask, QueryTriggerInteraction q) {
    Scratch& scratch = TheScratch();
    CapsuleSweep(origin, origin, radius, direction, maxDistance, layerMask, q, SweepForm::All, nullptr, scratch);
    // The sweep's answer is not needed: after refused input the list is still empty, and Fill
    // gives 0.
    return Fill(scratch.hits, results);
}

// --- Capsule casts.

bool Physics::CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, RaycastHit& hitInfo,
                          float maxDistance, int layerMask, QueryTriggerInteraction q) {
    return CapsuleSweep(point1, point2, radius, direction, maxDistance, layerMask, q, SweepForm::Closest, &hitInfo,
                        TheScratch());
}

std::vector<RaycastHit> Physics::CapsuleCastAll(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                                float maxDistance, int layerMask, QueryTriggerInteraction q) {
    // Colliders the capsule starts in are among the hits, at distance 0, unlike in CapsuleCast.
    Scratch& scratch = TheScratch();
    CapsuleSweep(point1, point2, radius, direction, maxDistance, layerMask, q, SweepForm::All, nullptr, scratch);
    return scratch.hits;
}

int Physics::CapsuleCastNonAlloc(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                 std::span<RaycastHit> results, float maxDistance, int layerMask,
                                 QueryTriggerInteraction q) {
    Scratch& scratch = TheScratch();
    CapsuleSweep(point1, point2, radius, direction, maxDistance, layerMask, q, SweepForm::All, nullptr, scratch);
    // Start overlaps have distance 0, so they come ahead of hits farther along when the buffer is
    // short.
    return Fill(scratch.hits, results);
}

// --- Overlaps.

std::vector<Collider*> Physics::OverlapSphere(Vector3 position, float radius, int layerMask, QueryTriggerInteraction q) {
    std::vector<Collider*> found;
    if (!Finite(position) || !ValidRadius(radius)) return found;
    // A radius of 0 asks about a point, so it is raised to the small size Bullet needs.
    btSphereShape sphere(std::max(radius, kPointRadius));
    OverlapInto(sphere, detail::ToBt(position, Quaternion::identity), layerMask, q, found);
    return found;
}

int Physics::OverlapSphereNonAlloc(Vector3 position, float radius, std::span<Collider*> results, int layerMask,
                                   QueryTriggerInteraction q) {
    return OverlapSphereNonAlloc(position, radius, results, {}, layerMask, q);
}

int Physics::OverlapSphereNonAlloc(Vector3 position, float radius, std::span<Collider*> results,
                                   std::span<Collider* const> ignore, int layerMask, QueryTriggerInteraction q) {
    Scratch& scratch = TheScratch();
    // Answers 0 without touching results; the caller must go by the count, not by the buffer's
    // contents.
    if (!Finite(position) || !ValidRadius(radius)) return 0;
    btSphereShape sphere(std::max(radius, kPointRadius));
    OverlapInto(sphere, detail::ToBt(position, Quaternion::identity), layerMask, q, scratch.colliders, ignore);
    return Fill(scratch.colliders, results);
}

namespace {
// The orientation need not be of unit length, only long enough to normalize: (0, 0, 0, 2) has a
// squared length of 4 and passes, while an all-zero quaternion names no rotation and is refused.
bool ValidBox(Vector3 center, Vector3 halfExtents, Quaternion orientation) {
    return Finite(center) && Finite(halfExtents) && Finite(orientation) && Quaternion::Dot(orientation, orientation) > 1e-12f;
}

int OverlapBoxInto(Vector3 center, Vector3 halfExtents, Quaternion orientation, std::span<Collider*> results,
                   std::span<Collider* const> ignore, int layerMask, QueryTriggerInteraction q) {
    Scratch& scratch = TheScratch();
    if (!ValidBox(center, halfExtents, orientation)) return 0;
    auto box = detail::MakeBox(halfExtents);
    // Normalized here because ValidBox lets other lengths through, and Bullet's pose expects a
    // pure rotation.
    OverlapInto(*box, detail::ToBt(center, orientation.normalized()), layerMask, q, scratch.colliders, ignore);
    return Fill(scratch.colliders, results);
}
}  // namespace

std::vector<Collider*> Physics::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, int layerMask,
                                           QueryTriggerInteraction q) {
    std::vector<Collider*> found;
    // Tested before the box is made, so bad input gives an empty list.
    if (!ValidBox(center, halfExtents, orientation)) return found;
    auto box = detail::MakeBox(halfExtents);
    OverlapInto(*box, detail::ToBt(center, orientation.normalized()), layerMask, q, found);
    return found;
}

int Physics::OverlapBoxNonAlloc(Vector3 center, Vector3 halfExtents, std::span<Collider*> results,
                                Quaternion orientation, int layerMask, QueryTriggerInteraction q) {
    return OverlapBoxInto(center, halfExtents, orientation, results, {}, layerMask, q);
}

int Physics::OverlapBoxNonAlloc(Vector3 center, Vector3 halfExtents, std::span<Collider*> results,
                                std::span<Collider* const> ignore, int layerMask, QueryTriggerInteraction q) {
    // This form takes no orientation: the box lies along the world axes.
    return OverlapBoxInto(center, halfExtents, Quaternion::identity, results, ignore, layerMask, q);
}

bool Physics::SphereTouches(const Collider& collider, Vector3 position, float radius) {
    // Starts at 0 so that a refused radius, which writes nothing, reads as not touching.
    std::uint8_t touched = 0;
    // A batch of one: the position is already in world space, hence the identity matrix, and both
    // spans cover a single local value.
    MarkSpheresTouching(collider, Matrix4x4::identity, std::span<const Vector3>(&position, 1), radius,
                        std::span<std::uint8_t>(&touched, 1));
    return touched != 0;
}

void Physics::MarkSpheresTouching(const Collider& collider, const Matrix4x4& pointsToWorld,
                                  std::span<const Vector3> points, float radius, std::span<std::uint8_t> touched) {
    // Leaves the marks as the caller had them and does not clear them, so they should be set to a
    // known value beforehand.
    if (!ValidRadius(radius)) return;
    detail::MarkSpheresTouching(collider, pointsToWorld, points, std::max(radius, kPointRadius), touched);
}

std::vector<Collider*> Physics::OverlapCapsule(Vector3 point0, Vector3 point1, float radius, int layerMask,
                                               QueryTriggerInteraction q) {
    std::vector<Collider*> found;
    if (!Finite(point0) || !Finite(point1) || !ValidRadius(radius)) return found;
    // An overlap uses only the shape and the pose; the extent matters to sweeps alone. Equal
    // points make this a sphere.
    CapsuleShape capsule = MakeCapsuleShape(point0, point1, radius);
    OverlapInto(*capsule.shape, capsule.pose, layerMask, q, found);
    return found;
}

int Physics::OverlapCapsuleNonAlloc(Vector3 point0, Vector3 point1, float radius, std::span<Collider*> results,
                                    int layerMask, QueryTriggerInteraction q) {
    Scratch& scratch = TheScratch();
    if (!Finite(point0) || !Finite(point1) || !ValidRadius(radius)) return 0;
    CapsuleShape capsule = MakeCapsuleShape(point0, point1, radius);
    OverlapInto(*capsule.shape, capsule.pose, layerMask, q, scratch.colliders);
    // Like the other overlap buffers, a short one gets the first colliders found, not the nearest.
    return Fill(scratch.colliders, results);
}

}  // namespace hs::physics
