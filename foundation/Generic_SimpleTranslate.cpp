/*
 * Moves the object each frame along its enabled local axes by speed times frame time, so the
 * default 2 units per second gives 0.04 units in a 0.02 s frame.
 */
#include "foundation/Generic_SimpleTranslate.h"

#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace hs {

void Generic_SimpleTranslate::Update() {
    float dt = engine::Time::deltaTime();
    engine::Transform& t = *transform();
    if (moveX) t.Translate(Vector3(-1, 0, 0) * dt * moveXSpeed, engine::Space::Self);
    if (moveY) t.Translate(Vector3(0, 1, 0) * dt * moveYSpeed, engine::Space::Self);
    if (moveZ) t.Translate(Vector3(0, 0, -1) * dt * moveZSpeed, engine::Space::Self);
}

}  // namespace hs
