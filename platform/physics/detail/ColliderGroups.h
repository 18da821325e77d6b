#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/engine/Transform.h"

namespace hs::physics {
class Collider;
}

namespace hs::physics::detail {

// The colliders of one collision world grouped by the root of their
// hierarchy. A root's subtree version covers every pose below it, so a sync
// passes over a group whose root stood still since the group was last
// brought wholly up to date (a map's scenery, a player who did not move).
//
// The grouping holds while no collider came or went, no parent changed (the
// World's hierarchy epoch) and no shape changed (the physics' shape epoch):
// otherwise it is made again, and every group counts as never synced.
class ColliderGroups {
public:
    struct Group {
        const engine::Transform* root;
        std::uint32_t begin, end;  // its colliders in members_, in arrival order
        std::uint64_t syncedAt;    // pose epoch of its last whole sync; 0: none since grouped
    };

    // A collider came or went.
    void Invalidate() { valid_ = false; }
    // Makes the groups again when they may no longer hold.
    void Refresh(const std::vector<Collider*>& colliders, std::uint64_t hierarchyEpoch, std::uint64_t shapeEpoch);

    std::vector<Group>& groups() { return groups_; }
    std::span<Collider* const> MembersOf(const Group& group) const {
        return std::span<Collider* const>(members_).subspan(group.begin, group.end - group.begin);
    }
    // Nothing in the group changed since its last whole sync.
    static bool Still(const Group& group) {
        return group.syncedAt != 0 && group.root->subtreeVersion() <= group.syncedAt;
    }

private:
    std::vector<Group> groups_;
    std::vector<Collider*> members_;
    std::vector<std::uint32_t> groupOf_;  // scratch: each collider's group while grouping
    std::unordered_map<const engine::Transform*, std::uint32_t> byRoot_;  // scratch
    std::uint64_t hierarchyEpoch_ = 0;
    std::uint64_t shapeEpoch_ = 0;
    bool valid_ = false;
};

}  // namespace hs::physics::detail
