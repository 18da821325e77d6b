#pragma once

#include <optional>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "platform/core/Vector3.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/detail/Queries.h"

namespace hs::physics::detail {

// The colliders a filter accepts around one place, gathered by one
// broadphase box query per scene, so that the many small queries of a
// character's move walk each scene's tree once instead of each time.
//
// Its queries answer as those of Queries.h do: each gathered collider is
// culled by the test the broadphase's ray walk makes (the segment against
// the box the tree holds it by, grown by the query shape's box), in the
// order that walk meets them (the tree's order, so ties between equal hits
// go the same way), and handed to Bullet's narrowphase with the same result
// callbacks.
// A query that reaches outside the gathered box asks the worlds instead.
// Nothing may join, leave or move between the gather and the queries.
class Neighbourhood {
public:
    struct Candidate {
        btCollisionObject* object;
        btCollisionWorld* world;
    };

    // Gathers the colliders whose broadphase boxes meet [lo, hi] in every
    // scene; the queries then use these scenes and this filter.
    void Gather(Scenes scenes, const QueryFilter& filter, const btVector3& lo, const btVector3& hi);

    void CollectRay(Vector3 origin, Vector3 direction, float length, bool closestOnly, std::vector<RaycastHit>& out);
    void CollectSweep(const btConvexShape& shape, const btTransform& pose, Vector3 direction, float length,
                      bool closestOnly, bool opposingOnly, std::vector<RaycastHit>& out);
    std::optional<Penetration> DeepestPenetration(const btCollisionShape& shape, const btTransform& pose);

    std::size_t gathered() const { return candidates_.size(); }
    // How many queries on this thread reached outside their gathered box
    // (a character's move never should: its box bounds every query it makes).
    static long OutsideOnThisThread();

private:
    bool Covers(const btVector3& lo, const btVector3& hi) const;

    Scenes scenes_;
    const QueryFilter* filter_ = nullptr;
    btVector3 lo_{0, 0, 0}, hi_{0, 0, 0};
    std::vector<Candidate> candidates_;
};

}  // namespace hs::physics::detail
