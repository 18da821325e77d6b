#pragma once

#include "platform/core/Vector3.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

namespace hs {

// Follows `target` at the offset it had when started, smoothed, after
// every update.
class OffsetFollow final : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> target;
    float smoothSpeed = 10;

protected:
    void Start() override;
    void LateUpdate() override;

private:
    Vector3 startingOffset;
    bool canFollow = false;
};

}  // namespace hs
