#pragma once

#include <array>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"

namespace hs {

// The head-room test before a crouching character stands up: a sphere swept
// up from this component's position.
class StandHeightCheck final : public engine::Behaviour {
public:
    // The capsule whose own hit does not block.
    engine::Ref<physics::CharacterController> characterController;
    float checkDistance = 1;
    float castRadius = 0.25f;
    int obstructionMask = physics::Physics::AllLayers;
    float skin = 0.02f;

    // True when nothing but the character's own capsule is in the way.
    bool CanStandUp();

private:
    std::array<physics::RaycastHit, 8> hits{};
};

}  // namespace hs
