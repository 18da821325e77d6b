#pragma once

#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

namespace hs {

// One mask of the see-through effect: the scenery between the camera and
// its follow target turns transparent.
class SeeThroughMask final : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> followTarget;
};

// The see-through effect's controlling object: its masks in order.
class SeeThroughHelper final : public engine::Behaviour {
public:
    std::vector<engine::Ref<SeeThroughMask>> maskObjects;
};

// Points the first mask of a rig's see-through effect at a follow target:
// the rig's own player normally, the watched player while spectating.
class SeeThroughManager final : public engine::Behaviour {
public:
    engine::Ref<SeeThroughHelper> seeThroughHelper;
    engine::Ref<engine::Transform> myTarget;

    void SetFollowTarget(engine::Transform* target);
    void RestoreFollowTarget() { SetFollowTarget(myTarget.Get()); }
    void ClearFollowTarget() { SetFollowTarget(nullptr); }
    // The first mask's follow target, or null.
    engine::Transform* CurrentFollowTarget() const;

protected:
    void Awake() override { RestoreFollowTarget(); }
    void OnEnable() override { RestoreFollowTarget(); }

private:
    SeeThroughMask* FirstMask() const;
};

}  // namespace hs
