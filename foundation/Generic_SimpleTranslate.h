#pragma once

#include "platform/engine/Behaviour.h"

namespace hs {

// Scenery that drifts along its own axes: x along (-1, 0, 0), y along
// (0, 1, 0), z along (0, 0, -1).
class Generic_SimpleTranslate : public engine::Behaviour {
public:
    bool moveX = false, moveY = false, moveZ = false;
    float moveXSpeed = 2, moveYSpeed = 2, moveZSpeed = 2;  // units per second

protected:
    void Update() override;
};

}  // namespace hs
