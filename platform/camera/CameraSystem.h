#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/World.h"

namespace hs::camera {

class CameraBrain;
class VirtualCamera;

// One World's cameras: its virtual cameras and brains, and the frame hook
// that updates the brains once every LateUpdate of the frame has run.
struct CameraSystem {
    std::vector<engine::Ref<VirtualCamera>> cameras;
    std::vector<engine::Ref<CameraBrain>> brains;
    std::uint64_t nextActivation = 1;
    engine::PhaseHookHandle hook;
    // The brains this frame's pass walks: a brain added or destroyed during
    // the pass leaves it as it was (a member to spare an allocation a frame).
    std::vector<engine::Ref<CameraBrain>> passBrains;

    static CameraSystem& Of(engine::World& world);
    // The live candidate of highest priority, newest first among equals.
    VirtualCamera* PickLive() const;
    void UpdateBrains();
};

}  // namespace hs::camera
