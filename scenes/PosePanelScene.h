#pragma once

#include "platform/engine/GameObject.h"

namespace hs {

// The gameplay panel's pose panel: one button per pose, each asking the
// local character for its pose and sending it to every peer.
struct PosePanelScene {
    static constexpr const char* ButtonPrefix = "Btn_Pose";

    static void Build(engine::GameObject& poseUI, int poseCount);
};

}  // namespace hs
