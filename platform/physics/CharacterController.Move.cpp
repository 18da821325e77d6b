#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "platform/core/Mathf.h"
#include "platform/engine/Transform.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/ColliderBody.h"
#include "platform/physics/detail/Neighbourhood.h"
#include "platform/physics/detail/Queries.h"
#include "platform/physics/detail/RestingMove.h"

namespace hs::physics {

namespace {

// How far short of what it meets a sweep stops, so the next one starts free.
constexpr float kContactOffset = 1e-3f;
constexpr int kIterations = 4;
// A hit whose normal points down at least this much is a ceiling.
constexpr float kCeilingNormalY = -0.1f;
// The surface-normal probe: its height above a contact and how far beyond
// it, so that an edge reads as the face beside it.
constexpr float kProbeHeight = 0.05f;
constexpr float kProbeNudge = 0.02f;

Vector3 Horizontal(Vector3 v) { return {v.x, 0, v.z}; }

// How far beyond both tries' axes an obstacle must reach up and down to
// count as the same at both heights: well above Bullet's contact distance.
constexpr float kBandSlack = 0.01f;

// The heights of a step's two tries: the capsule's core (its axis between
// the caps) at the level try's centre and at the lifted one's.
struct StepBand {
    float levelY = 0, liftedY = 0;
};

bool Upright(const btCollisionObject& object, int axis) {
    const btVector3 up = object.getWorldTransform().getBasis().getColumn(axis);
    return std::abs(up.y()) >= 1 - 1e-5f;
}

// Beyond the capsule's own box, what the surface probe reaches from a
// contact (its height and nudge), with room for Bullet's contact tolerance.
constexpr float kProbeReach = 0.1f;

// One move's sweeps: the capsule grown by the skin, against what the
// controller's layer collides with, itself and triggers left out, among the
// colliders gathered around where the move can take it.
class Mover {
public:
    // `travel`: how far any leg of the move can take the capsule's centre.
    Mover(detail::Neighbourhood& nearby, detail::Scenes scenes, const detail::QueryFilter& filter, float radius,
          float cylinder, float slopeLimit, float travel)
        : nearby_(nearby), scenes_(scenes), filter_(filter), shape_(radius, cylinder),
          bottom_(radius + cylinder * 0.5f), minGroundY_(std::cos(slopeLimit * Mathf::Deg2Rad) - 1e-4f),
          reach_(travel + kContactOffset + kProbeReach) {}

    // Gathers the colliders a move from `p` can meet: those around the
    // capsule's own box grown by the travel and the surface probe's reach.
    void Gather(Vector3 p) {
        btVector3 lo, hi;
        shape_.getAabb(Pose(p), lo, hi);
        const btVector3 reach(reach_, reach_, reach_);
        nearby_.Gather(scenes_, filter_, lo - reach, hi + reach);
    }

    // The lowest point of the capsule centred at `p`.
    float Bottom(Vector3 p) const { return p.y - bottom_; }

    bool Walkable(Vector3 normal) const { return normal.y >= minGroundY_ && normal.y > 0; }

    // Whether an obstacle is as near to the capsule's axis at both of a
    // step's heights: an upright capsule whose axis overlaps both tries'
    // axes in height, or an upright box whose flat sides (below its rounded
    // top and bottom edges) span both. The distance is then the level one
    // between the axes or from the axis to the box, so the level capsule
    // meets it where the lifted one did, with the same level normal.
    bool SameAtBothHeights(const Collider& collider, const StepBand& band) const {
        const btCollisionObject& object = detail::ColliderAccess::Body(collider).object;
        const btCollisionShape* shape = object.getCollisionShape();
        const float centreY = object.getWorldTransform().getOrigin().y();
        const float core = shape_.getHalfHeight();
        if (shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
            const auto* capsule = static_cast<const btCapsuleShape*>(shape);
            if (!Upright(object, capsule->getUpAxis())) return false;
            const float half = capsule->getHalfHeight();
            return centreY - half <= band.levelY + core - kBandSlack && centreY + half >= band.liftedY - core + kBandSlack;
        }
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            if (!Upright(object, 1)) return false;
            const auto* box = static_cast<const btBoxShape*>(shape);
            const float flat = box->getHalfExtentsWithMargin().y() - box->getMargin();
            const float reach = core + kBandSlack;
            return centreY - flat <= band.levelY - reach && centreY + flat >= band.liftedY + reach;
        }
        return false;
    }

    // Pushes the capsule at `p` out of whatever it is sunk in.
    void Recover(Vector3& p) {
        for (int i = 0; i < kIterations; ++i) {
            auto pen = nearby_.DeepestPenetration(shape_, Pose(p));
            if (!pen || pen->depth < 1e-5f) return;
            p += pen->normal * (pen->depth + kContactOffset);
            Gather(p);
        }
    }

    // Moves `p` by `motion` until something stops it; the hit's distance is
    // then the distance travelled.
    std::optional<RaycastHit> Advance(Vector3& p, Vector3 motion) {
        float length = motion.magnitude();
        if (length < 1e-6f) return std::nullopt;
        Vector3 direction = motion / length;
        hits_.clear();
        nearby_.CollectSweep(shape_, Pose(p), direction, length + kContactOffset, true, true, hits_);
        if (hits_.empty()) {
            p += motion;
            return std::nullopt;
        }
        RaycastHit hit = hits_.front();
        hit.distance = std::clamp(hit.distance - kContactOffset, 0.0f, length);
        p += direction * hit.distance;
        return hit;
    }

    // The normal of the face under a contact (a sweep meeting an edge reports
    // the edge's normal, which is no guide to whether one can stand there):
    // probed just beyond the contact, away from the capsule's axis, where the
    // face the capsule rests on lies.
    Vector3 SurfaceNormal(const RaycastHit& hit, Vector3 centre) {
        Vector3 outward = Horizontal(hit.point - centre);
        Vector3 nudge = outward.sqrMagnitude() > 1e-12f ? outward.normalized() * kProbeNudge : Vector3::zero;
        Vector3 origin = hit.point + nudge + Vector3::up * kProbeHeight;
        hits_.clear();
        nearby_.CollectRay(origin, Vector3::down, 2 * kProbeHeight, true, hits_);
        return hits_.empty() ? hit.normal : hits_.front().normal;
    }

    // Slides along what it meets; walls, slopes too steep to climb and
    // anything touched above `climbLimit` (the highest the step lets the
    // feet reach) block like walls: the slide stays level. With `band`,
    // answers whether everything it met blocked it and is the same at both
    // of the step's heights (see SameAtBothHeights).
    bool Slide(Vector3& p, Vector3 motion, float climbLimit, CollisionFlags& flags, const StepBand* band) {
        Vector3 remaining = motion;
        bool same = band != nullptr;
        std::optional<Vector3> firstPlane;
        for (int i = 0; i < kIterations && remaining.sqrMagnitude() > 1e-12f; ++i) {
            float length = remaining.magnitude();
            auto hit = Advance(p, remaining);
            if (!hit) return same;
            Vector3 left = remaining * (1 - hit->distance / length);
            Vector3 plane = hit->normal;
            const bool blocks = !Walkable(plane) || hit->point.y > climbLimit;
            same = same && blocks && SameAtBothHeights(*hit->collider, *band);
            if (blocks) {
                flags |= plane.y < kCeilingNormalY ? CollisionFlags::Above : CollisionFlags::Sides;
                Vector3 level = Horizontal(plane);
                if (level.sqrMagnitude() > 1e-8f) plane = level.normalized();
            }
            Vector3 next = left - plane * Vector3::Dot(left, plane);
            // In a corner, follow the crease of the two planes.
            if (firstPlane && Vector3::Dot(next, *firstPlane) < 0) {
                Vector3 crease = Vector3::Cross(*firstPlane, plane);
                next = crease.sqrMagnitude() > 1e-8f ? crease.normalized() * Vector3::Dot(left, crease.normalized())
                                                     : Vector3::zero;
            }
            firstPlane = plane;
            remaining = next;
        }
        return same;
    }

    // Comes down by `distance`, landing on ground or sliding off what is too
    // steep to stand on, or touched above `climbLimit` (a ledge edge the
    // rounded bottom would otherwise ride up). Answers whether it met such.
    bool Descend(Vector3& p, float distance, float climbLimit, CollisionFlags& flags) {
        Vector3 remaining = Vector3::down * distance;
        bool steep = false;
        for (int i = 0; i < kIterations && remaining.sqrMagnitude() > 1e-12f; ++i) {
            float length = remaining.magnitude();
            auto hit = Advance(p, remaining);
            if (!hit) break;
            if (hit->point.y <= climbLimit && Walkable(SurfaceNormal(*hit, p))) {
                flags |= CollisionFlags::Below;
                break;
            }
            flags |= CollisionFlags::Sides;
            steep = true;
            Vector3 left = remaining * (1 - hit->distance / length);
            remaining = left - hit->normal * Vector3::Dot(left, hit->normal);
            if (remaining.y >= 0) break;
        }
        return steep;
    }

private:
    static btTransform Pose(Vector3 p) { return detail::ToBt(p, Quaternion::identity); }

    detail::Neighbourhood& nearby_;
    detail::Scenes scenes_;
    const detail::QueryFilter& filter_;
    btCapsuleShape shape_;
    float bottom_;
    float minGroundY_;
    float reach_;
    std::vector<RaycastHit>& hits_ = Scratch();

    // Reused by every move of the thread: a move allocates nothing once warm.
    static std::vector<RaycastHit>& Scratch() {
        thread_local std::vector<RaycastHit> hits;
        return hits;
    }
};

// What a try with the step found that decides whether the level try is needed.
struct StepTry {
    bool ontoSteep = false;  // it landed on a slope too steep to stand on
    // Lifted by the whole step, it met only obstacles that block the level
    // capsule the same way, and landed on no steep face: the level try
    // would slide the same way and get no further.
    bool levelSame = false;
};

// Up by the rise (the move's own plus the step), across, then down by the
// step and the move's own fall.
CollisionFlags MoveOnce(Mover& mover, Vector3& p, Vector3 motion, float step, StepTry& result) {
    CollisionFlags flags = CollisionFlags::None;
    const float startY = p.y;
    float feet = mover.Bottom(p);
    float up = std::max(motion.y, 0.0f);
    float down = std::max(-motion.y, 0.0f);
    Vector3 across = Horizontal(motion);
    if (across.sqrMagnitude() < 1e-12f) step = 0;

    float rise = 0;
    bool lifted = false;
    if (up + step > 0) {
        float before = p.y;
        auto hit = mover.Advance(p, Vector3::up * (up + step));
        rise = p.y - before;
        if (hit && rise < up) flags |= CollisionFlags::Above;
        lifted = !hit;
    }
    float stepped = std::max(rise - up, 0.0f);
    // The level try would start `up` above the start (its own rise is a
    // part of this clear one), `stepped` below where this one slides.
    const StepBand band{startY + up, p.y};
    const bool slideSame = mover.Slide(p, across, feet + step, flags, step > 0 && lifted ? &band : nullptr);
    bool steep = mover.Descend(p, stepped + down, feet + step, flags);
    result.ontoSteep = stepped > 0 && steep;
    result.levelSame = slideSame && !steep && !HasAny(flags, CollisionFlags::Above);
    return flags;
}

// The move itself, from its inputs alone: the displacement, and the flags;
// `recovered` tells whether it first had to push the capsule out of something.
Vector3 Simulate(const detail::MoveInputs& inputs, std::span<PhysicsScene* const> scenes,
                 const detail::QueryFilter& filter, CollisionFlags& flags, bool& recovered) {
    float radius = inputs.radius;
    float cylinder = std::max(inputs.height - 2 * radius, 0.0f);
    float step = std::min(inputs.stepOffset, inputs.height);
    // How far the capsule's centre can stray from the start along any axis:
    // each leg travels no further than its own motion (a slide along what it
    // meets never gets longer than what is left of it), up by the rise and
    // the step, across by the level motion, down by the step and the fall;
    // a move has a rise or a fall, never both.
    const float travel = step + std::abs(inputs.motion.y) + Horizontal(inputs.motion).magnitude();
    // Kept by the thread: its list of colliders allocates nothing once warm.
    thread_local detail::Neighbourhood nearby;
    Mover mover(nearby, scenes, filter, radius + inputs.skinWidth, cylinder, inputs.slopeLimit, travel);

    Vector3 start = inputs.start;
    Vector3 p = start;
    mover.Gather(p);
    if (inputs.recover) mover.Recover(p);
    recovered = !(p == start);
    Vector3 from = p;
    StepTry stepTry;
    flags = MoveOnce(mover, p, inputs.motion, step, stepTry);
    // A step is not taken when it lands on a slope too steep to stand on, or
    // when it lifted the capsule into something it could have passed under.
    // The level try is not made when it can only slide along the same walls.
    if (step > 0 && !stepTry.levelSame &&
        (stepTry.ontoSteep || HasAny(flags, CollisionFlags::Sides | CollisionFlags::Above))) {
        Vector3 level = from;
        StepTry unused;
        CollisionFlags levelFlags = MoveOnce(mover, level, inputs.motion, 0, unused);
        float stepGain = Horizontal(p - from).sqrMagnitude();
        float levelGain = Horizontal(level - from).sqrMagnitude();
        if (stepTry.ontoSteep || levelGain > stepGain + 1e-8f) {
            p = level;
            flags = levelFlags;
        }
    }
    return p - start;
}

}  // namespace

CollisionFlags CharacterController::Move(Vector3 motion) {
    if (!isActiveAndEnabled() || !detail::Finite(motion)) return CollisionFlags::None;
    if (motion.magnitude() < minMoveDistance_) return CollisionFlags::None;
    PhysicsWorld& world = PhysicsWorld::Of(this->world());
    const std::vector<PhysicsScene*>& scenes = world.SyncAll();
    if (!physicsScene()) return CollisionFlags::None;

    detail::QueryFilter filter;
    filter.layerMask = static_cast<std::uint32_t>(world.CollisionMaskOf(layer()));
    filter.hitTriggers = false;
    filter.hitBackfaces = true;
    filter.exclude = this;

    const detail::MoveInputs inputs{worldCenter(), motion,      worldRadius(), worldHeight(), skinWidth_,
                                    stepOffset_,   slopeLimit_, enableOverlapRecovery, filter.layerMask};
    CollisionFlags flags = CollisionFlags::None;
    if (resting_->Repeats(inputs, scenes, filter, flags)) {
        Finish(Vector3::zero, flags);
        return flags;
    }
    bool recovered = false;
    Vector3 moved = Simulate(inputs, scenes, filter, flags, recovered);
    if (!detail::Finite(moved)) {
        resting_->Forget();
        return CollisionFlags::None;
    }
    // Only a move that went nowhere of its own is kept: its start is then
    // where the next one starts.
    if (!recovered && moved == Vector3::zero) resting_->Remember(inputs, scenes, filter, flags);
    else resting_->Forget();
    Finish(moved, flags);
    return flags;
}

void CharacterController::Finish(Vector3 moved, CollisionFlags flags) {
    transform()->SetPosition(transform()->position() + moved);
    lastMotion_ = moved;
    collisionFlags_ = flags;
}

}  // namespace hs::physics
