/*
 * Turns the object each frame about its enabled local axes by speed times frame time, so the
 * default 50 degrees per second gives 1 degree in a 0.02 s frame.
 */
#include "foundation/Generic_SimpleRotate.h"

#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace hs {

void Generic_SimpleRotate::Update() {
    float dt = engine::Time::deltaTime();
    engine::Transform& t = *transform();
    if (rotX) t.Rotate(Vector3(-1, 0, 0) * dt * rotXSpeed, engine::Space::Self);
    if (rotY) t.Rotate(Vector3(0, 1, 0) * dt * rotYSpeed, engine::Space::Self);
    if (rotZ) t.Rotate(Vector3(0, 0, -1) * dt * rotZSpeed, engine::Space::Self);
}

}  // namespace hs
