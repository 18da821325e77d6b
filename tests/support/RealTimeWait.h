#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/engine/Sim.h"

namespace hs::testing {

// Steps the Sim a frame at a time, letting real time pass between frames,
// until `done` holds or `realSeconds` of wall time went by. For work that
// happens outside the process (a loopback server), which the Sim's clock
// does not drive.
inline bool StepUntilReal(engine::testing::Sim& sim, const std::function<bool()>& done, double realSeconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        sim.Step(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace hs::testing
