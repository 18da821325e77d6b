#pragma once

#include "platform/engine/Behaviour.h"

namespace hs::paint {

// The scene's painting root. Painting does not need it; it marks that the
// scene was set up for painting, as the game's readiness check asks.
class PaintManager final : public engine::Behaviour {
public:
    // The first one in the loaded scenes (inactive ones included), or null.
    static PaintManager* Instance();
    // That one, or a new one on a new object named "PaintManager".
    static PaintManager& GetOrCreateInstance();
};

}  // namespace hs::paint
