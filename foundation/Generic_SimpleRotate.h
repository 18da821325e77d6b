#pragma once

#include "platform/engine/Behaviour.h"

namespace hs {

// Scenery that spins about its own axes. The x and z axes turn the
// negative way: x about (-1, 0, 0), y about (0, 1, 0), z about (0, 0, -1).
class Generic_SimpleRotate : public engine::Behaviour {
public:
    bool rotX = false, rotY = false, rotZ = false;
    float rotXSpeed = 50, rotYSpeed = 50, rotZSpeed = 50;  // degrees per second

protected:
    void Update() override;
};

}  // namespace hs
