#pragma once

#include "platform/core/Quaternion.h"
#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"
#include "platform/engine/Behaviour.h"

namespace hs {

// Scenery floating on water: it bobs up and down around where it started and
// wobbles a little, on game time. With randomOffset each copy gets its own
// speed and wobble, so a row of them does not move in step.
class Generic_WaterBob : public engine::Behaviour {
public:
    float bobbingHeight = 0.08f;  // units
    float bobbingSpeed = 1.5f;    // radians per second
    float rotationAmount = 0.8f;  // degrees
    bool randomOffset = true;
    Vector2 randomRange{0.1f, 1.0f};  // added to speed and wobble, both ends included

    Vector3 startPos;
    Quaternion startRotation = Quaternion::identity;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace hs
