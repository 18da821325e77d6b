#pragma once

#include <cstddef>
#include <initializer_list>
#include <limits>
#include <span>

#include "platform/core/Vector3.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"

namespace hs {

// The nearest hit of rays from `pivot` toward each point, each up to
// `length`, against `mask`, triggers ignored, skipping colliders `ignore`
// answers true for and points closer to the pivot than `minPointDistanceSqr`
// (squared); infinity without a hit. The hits go into `buffer`: nothing is
// allocated.
template <typename Ignore>
float NearestClipPlaneHit(Vector3 pivot, std::initializer_list<Vector3> points, float length, int mask,
                          std::span<physics::RaycastHit> buffer, Ignore&& ignore, float minPointDistanceSqr = 0) {
    float nearest = std::numeric_limits<float>::infinity();
    for (const Vector3& point : points) {
        const Vector3 toPoint = point - pivot;
        if (toPoint.sqrMagnitude() < minPointDistanceSqr) continue;
        const int count = physics::Physics::RaycastNonAlloc(pivot, toPoint.normalized(), buffer, length, mask,
                                                            physics::QueryTriggerInteraction::Ignore);
        for (int i = 0; i < count; ++i) {
            const physics::RaycastHit& hit = buffer[static_cast<std::size_t>(i)];
            if (hit.collider && !ignore(hit.collider) && hit.distance < nearest) nearest = hit.distance;
        }
    }
    return nearest;
}

}  // namespace hs
