#pragma once

#include "platform/camera/PanTilt.h"
#include "platform/core/Vector2.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace hs {

// Touch look on a pan-tilt camera: one finger that went down on the right
// half of the screen turns it until it lifts.
class PanTiltLegacyInputController final : public engine::Behaviour {
public:
    engine::Ref<camera::PanTilt> panTilt;
    float touchSensitivity = 0.08f;
    int activeTouchId = -1;
    Vector2 lastTouchPosition;

protected:
    void Update() override;
};

}  // namespace hs
