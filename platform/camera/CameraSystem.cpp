#include "platform/camera/CameraSystem.h"

#include <algorithm>

#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"

namespace hs::camera {

CameraSystem& CameraSystem::Of(engine::World& world) {
    CameraSystem& system = world.Slot<CameraSystem>();
    if (!system.hook.IsActive())
        system.hook = world.AddPhaseHook(engine::FramePhase::LateUpdate,
                                         [&world] { world.Slot<CameraSystem>().UpdateBrains(); });
    return system;
}

VirtualCamera* CameraSystem::PickLive() const {
    VirtualCamera* best = nullptr;
    for (const auto& ref : cameras) {
        VirtualCamera* vcam = ref.Get();
        if (!vcam || !vcam->IsLiveCandidate()) continue;
        if (!best || vcam->Priority > best->Priority ||
            (vcam->Priority == best->Priority && vcam->activationSequence() > best->activationSequence()))
            best = vcam;
    }
    return best;
}

void CameraSystem::UpdateBrains() {
    std::erase_if(cameras, [](const engine::Ref<VirtualCamera>& c) { return !c; });
    std::erase_if(brains, [](const engine::Ref<CameraBrain>& b) { return !b; });
    // Every player object carries a brain, all with the same live camera:
    // the pick is made again only after a brain that could have changed it
    // (it ran the pipeline or told listeners of a switch).
    passBrains = brains;
    VirtualCamera* live = nullptr;
    bool pickStale = true;
    for (const auto& b : passBrains) {
        CameraBrain* brain = b.Get();
        if (!brain || !brain->isActiveAndEnabled()) continue;
        if (pickStale) live = PickLive();
        pickStale = brain->UpdateWith(live);
    }
    passBrains.clear();
}

}  // namespace hs::camera
