#pragma once

#include "platform/core/Vector3.h"

namespace hs {

// Whether a character that should be walking gets anywhere: checked once a
// window, one that hardly moved is against a wall or another player. The
// window is long enough for a late picture on a slow link to catch up.
class WalkProgress {
public:
    static constexpr float kBlockedDistance = 0.3f;
    static constexpr double kWindowSeconds = 1.5;

    void Restart(Vector3 me, double now);
    bool Stuck(Vector3 me, double now);

private:
    Vector3 start;
    double endsAt = 0;
};

}  // namespace hs
