#pragma once

#include "platform/engine/World.h"

namespace hs {

// The match's check whether the hunters have won, for the parts below the
// match rules that end a hider's round (a place that ran out, a caught
// delay that ended). The round result component of the room scene carries it.
class IHunterWinCondition {
public:
    virtual ~IHunterWinCondition() = default;
    virtual void EvaluateHunterWinCondition() = 0;

    // The current World's one, inactive objects included; null without a room scene.
    static IHunterWinCondition* Find() {
        engine::World* world = engine::World::TryCurrent();
        return world ? world->FindObjectOfType<IHunterWinCondition>(true) : nullptr;
    }
};

}  // namespace hs
