#pragma once

#include <vector>

#include "platform/core/Vector3.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

namespace hs::media {

// A constraint of an animation rig, kept as data: what it binds and how much
// of it applies. No pose is solved headless.
class RigConstraint : public engine::Behaviour {
public:
    float weight() const { return weight_; }
    // Clamped to 0..1; NaN is ignored.
    void SetWeight(float weight);

protected:
    RigConstraint() = default;

private:
    float weight_ = 1;
};

// Turns an object to look at a weighted set of sources.
class MultiAimConstraint final : public RigConstraint {
public:
    struct Source {
        engine::Ref<engine::Transform> transform;
        float weight = 1;
    };

    engine::Ref<engine::Transform> constrainedObject;
    std::vector<Source> sourceObjects;
    Vector3 aimAxis = Vector3::forward;
    Vector3 upAxis = Vector3::up;
    // Degrees the aim may turn either way.
    float minLimit = -180;
    float maxLimit = 180;
};

// Bends a root-mid-tip chain so the tip reaches a target, the mid joint
// bending toward a hint.
class TwoBoneIKConstraint final : public RigConstraint {
public:
    engine::Ref<engine::Transform> root;
    engine::Ref<engine::Transform> mid;
    engine::Ref<engine::Transform> tip;
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Transform> hint;
    float targetPositionWeight = 1;
    float targetRotationWeight = 1;
    float hintWeight = 1;
};

}  // namespace hs::media
