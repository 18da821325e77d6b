#include "app/WalkProgress.h"

#include <cmath>

namespace hs {

void WalkProgress::Restart(Vector3 me, double now) {
    start = me;
    endsAt = now + kWindowSeconds;
}

bool WalkProgress::Stuck(Vector3 me, double now) {
    if (now < endsAt) return false;
    // Along the ground: climbing onto a box is no way forward.
    const bool stuck = std::hypot(me.x - start.x, me.z - start.z) < kBlockedDistance;
    Restart(me, now);
    return stuck;
}

}  // namespace hs
