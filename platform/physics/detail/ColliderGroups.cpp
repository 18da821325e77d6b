/*
 * Sorts colliders into contiguous runs by hierarchy root with a counting sort, so each group is a
 * plain range of one array. Nothing is redone while the epochs match and no one has invalidated
 * the grouping.
 */
#include "platform/physics/detail/ColliderGroups.h"

#include "platform/physics/Collider.h"

namespace hs::physics::detail {

void ColliderGroups::Refresh(const std::vector<Collider*>& colliders, std::uint64_t hierarchyEpoch,
                             std::uint64_t shapeEpoch) {
    if (valid_ && hierarchyEpoch == hierarchyEpoch_ && shapeEpoch == shapeEpoch_) return;
    valid_ = true;
    hierarchyEpoch_ = hierarchyEpoch;
    shapeEpoch_ = shapeEpoch;
    groups_.clear();
    byRoot_.clear();
    groupOf_.clear();
    // Count each root's colliders, then lay them out group by group.
    for (Collider* collider : colliders) {
        const engine::Transform* root = collider->transform()->root();
        auto [at, added] = byRoot_.try_emplace(root, static_cast<std::uint32_t>(groups_.size()));
        if (added) groups_.push_back(Group{root, 0, 0, 0});
        groupOf_.push_back(at->second);
        // `end` serves as a counter here, and below as the write position until it reaches the
        // true end. Roots A, B, A count 2 and 1, begin at 0 and 2, and fill as A, A, B.
        ++groups_[at->second].end;
    }
    std::uint32_t next = 0;
    for (Group& group : groups_) {
        group.begin = next;
        next += group.end;
        group.end = group.begin;
    }
    members_.resize(colliders.size());
    for (std::size_t i = 0; i < colliders.size(); ++i) members_[groups_[groupOf_[i]].end++] = colliders[i];
}

}  // namespace hs::physics::detail
