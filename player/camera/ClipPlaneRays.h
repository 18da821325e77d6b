#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <span>
#include <vector>

#include "platform/core/Bounds.h"
#include "platform/core/Vector3.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/StampedColliders.h"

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

// NearestClipPlaneHit for a camera asked every frame. The rays can only
// meet colliders whose bounds reach into the box round them, so when that
// box holds none that counts the answer is "no hit" without casting; and
// while the rays are the same to the bit and so are those colliders (same
// ones, same stamps) the last answer stands.
class ClipPlaneHits {
public:
    static constexpr std::size_t kMaxPoints = 5;

    template <typename Ignore>
    float Nearest(Vector3 pivot, std::initializer_list<Vector3> points, float length, int mask,
                  std::span<physics::RaycastHit> buffer, Ignore&& ignore, float minPointDistanceSqr = 0) {
        Rays rays;
        if (!Describe(pivot, points, length, mask, minPointDistanceSqr, rays) ||
            !physics::StampedCollidersInBox(rays.Box(), mask, physics::QueryTriggerInteraction::Ignore, around_)) {
            valid_ = false;
            return NearestClipPlaneHit(pivot, points, length, mask, buffer, ignore, minPointDistanceSqr);
        }
        std::erase_if(around_, [&](const physics::StampedCollider& c) { return ignore(c.collider); });
        if (valid_ && rays.Same(rays_) && around_ == seen_) return nearest_;
        nearest_ = around_.empty() ? std::numeric_limits<float>::infinity()
                                   : NearestClipPlaneHit(pivot, points, length, mask, buffer, ignore,
                                                         minPointDistanceSqr);
        rays_ = rays;
        seen_.swap(around_);
        valid_ = true;
        return nearest_;
    }

private:
    struct Rays {
        Vector3 pivot;
        std::array<Vector3, kMaxPoints> points{};
        std::size_t count = 0;
        float length = 0;
        float minPointDistanceSqr = 0;
        int mask = 0;
        bool backfaces = false;

        bool Same(const Rays& other) const;
        // Round the pivot and every ray's far end.
        Bounds Box() const;
    };

    static bool Describe(Vector3 pivot, std::initializer_list<Vector3> points, float length, int mask,
                         float minPointDistanceSqr, Rays& out);

    Rays rays_;
    std::vector<physics::StampedCollider> seen_, around_;
    float nearest_ = 0;
    bool valid_ = false;
};

}  // namespace hs
