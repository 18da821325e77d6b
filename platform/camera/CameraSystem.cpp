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
    std::vector<engine::Ref<CameraBrain>> current = brains;
    for (const auto& b : current)
        if (CameraBrain* brain = b.Get(); brain && brain->isActiveAndEnabled()) brain->ManualUpdate();
}

}  // namespace hs::camera
