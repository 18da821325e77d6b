#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

namespace hs {

// One frame after it starts, moves under `pivot` keeping its world pose.
class FPSWeaponCamera final : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> pivot;

protected:
    void Start() override;

private:
    engine::Coroutine ParentNextFrame();
};

}  // namespace hs
