#pragma once

#include "platform/engine/Behaviour.h"

namespace hs {

// On a pose button: sends the button's pose to the local player's
// networked pose, so every peer shows it.
class NetworkPoseButtonForwarder final : public engine::Behaviour {
public:
    static constexpr bool kDisallowMultiple = true;

    int poseIndex = 0;
    int PoseIndex() const { return poseIndex; }
    void SetPoseIndex(int index) { poseIndex = index; }

    void ForwardPose();
};

}  // namespace hs
