/*
 * Start measures the gap to the target and enables following; LateUpdate then closes part of the
 * distance to the goal each frame. If no target is set at Start, following stays off.
 */
#include "player/camera/OffsetFollow.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace hs {

void OffsetFollow::Start() {
    engine::Transform* t = target.Get();
    if (!t) return;
    // The offset points from this object to the target, hence the subtraction in LateUpdate: 5 - 2
    // stores 3, and a target at 9 gives goal 6.
    startingOffset = t->position() - transform()->position();
    canFollow = true;
    Log::Info("Can Follow ! " + gameObject()->name());
}

void OffsetFollow::LateUpdate() {
    engine::Transform* t = target.Get();
    if (!canFollow || !t) return;
    const Vector3 goal = t->position() - startingOffset;
    const float f = std::clamp(smoothSpeed * engine::Time::deltaTime(), 0.0f, 1.0f);
    transform()->SetPosition(Vector3::LerpUnclamped(transform()->position(), goal, f));
}

}  // namespace hs
