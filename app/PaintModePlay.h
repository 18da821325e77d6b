#pragma once

#include <ostream>
#include <vector>

#include "app/PaintedBodies.h"
#include "platform/engine/Sim.h"

namespace hs {

// A scripted hider paints itself as a finger would: it opens paint mode
// with the gameplay panel's paint button, switches the eyedropper on,
// touches the lobby floor to pick its colour, then touches its own body,
// drags and lifts. Every phone then says what colour it sees where the
// finger touched the body and must hold the hider's pose image byte for
// byte as the host does.
class PaintModePlay {
public:
    using Phone = PaintedBodies::Phone;

    // phones[painter] paints; phones[0] is the host. False, with the
    // reason on `out`, when a step fails or a phone shows the body otherwise.
    static bool Run(engine::testing::Sim& sim, const std::vector<Phone>& phones, std::size_t painter,
                    double frameSeconds, std::ostream& out);
};

}  // namespace hs
