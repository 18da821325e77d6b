#pragma once

#include "platform/engine/GameObject.h"

namespace hs {

class ColliderHeightManager;

// The hider's poses on the player template: the animator's pose layer, the
// static meshes (the idle one first, all with the painted image's uv
// layout), the poses handler with each pose's capsule, and the networked
// pose on the root.
struct PlayerTemplatePoses {
    // A pose's static mesh and its capsule (metres).
    struct Pose {
        float height;
        float radius;
    };
    static constexpr int PoseCount = 4;
    static const Pose& PoseAt(int poseIndex);

    static void Build(engine::GameObject& root, engine::GameObject& hiderEnsemble, ColliderHeightManager& heights);
};

}  // namespace hs
