/*
 * Start records the resting pose and varies the speeds once; Update then computes height and tilt
 * from that pose and the clock, so no error builds up over time.
 */
#include "foundation/Generic_WaterBob.h"

#include <cmath>

#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

namespace hs {

void Generic_WaterBob::Start() {
    startPos = transform()->position();
    startRotation = transform()->rotation();
    if (randomOffset) {
        Random& random = world().random();
        // Added to the configured values: with the defaults, 1.5 becomes 1.6 to 2.5.
        bobbingSpeed += random.Range(randomRange.x, randomRange.y);
        rotationAmount += random.Range(randomRange.x, randomRange.y);
    }
}

void Generic_WaterBob::Update() {
    auto t = static_cast<float>(engine::Time::time());
    engine::Transform& tr = *transform();
    Vector3 position = tr.position();
    // Only y is replaced, so movement in x and z by other code is kept.
    position.y = startPos.y + bobbingHeight * std::sin(t * bobbingSpeed);
    tr.SetPosition(position);
    // The unequal factors keep the three axes from tilting in step.
    Vector3 wobble{rotationAmount * std::sin(0.5f * t * bobbingSpeed), rotationAmount * std::sin(0.7f * t * bobbingSpeed),
                   rotationAmount * std::sin(0.9f * t * bobbingSpeed)};
    tr.SetRotation(startRotation * Quaternion::Euler(wobble));
}

}  // namespace hs
