#include "platform/camera/VirtualCamera.h"

#include <algorithm>

#include "platform/camera/CameraBody.h"
#include "platform/camera/CameraExtension.h"
#include "platform/camera/CameraSystem.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace hs::camera {

const CameraState& VirtualCamera::UpdateCameraState(float deltaTime, float outputAspect) {
    updatedFrame_ = world().time().frameCount;
    lastUpdateWasFresh_ = !PreviousStateIsValid;
    const float dt = PreviousStateIsValid ? deltaTime : -1.0f;
    CameraState state;
    state.Lens = Lens;
    if (state.Lens.Aspect <= 0) state.Lens.Aspect = outputAspect;
    state.RawPosition = transform()->position();
    state.RawOrientation = transform()->rotation();
    if (engine::Transform* lookAt = LookAt()) {
        state.ReferenceLookAt = lookAt->position();
        state.HasLookAt = true;
    }
    // Collected before any runs, as a step may add or remove components;
    // the list is a member so that a frame allocates nothing.
    extensions_.clear();
    CameraBody* body = nullptr;
    for (const auto& c : gameObject()->components()) {
        if (auto* e = dynamic_cast<CameraExtension*>(c.get()); e && e->enabled()) extensions_.push_back(e);
        if (auto* b = dynamic_cast<CameraBody*>(c.get()); b && !body && b->enabled()) body = b;
    }
    if (body) body->MutateCameraState(*this, state, dt);
    for (CameraStage stage : {CameraStage::Body, CameraStage::Aim, CameraStage::Noise, CameraStage::Finalize})
        for (CameraExtension* e : extensions_) e->PostPipelineStageCallback(*this, stage, state, dt);
    state_ = state;
    // The raw pose, so that corrections never feed back into the next frame.
    transform()->SetPositionAndRotation(state_.RawPosition, state_.RawOrientation);
    PreviousStateIsValid = true;
    return state_;
}

void VirtualCamera::OnEnable() {
    CameraSystem& system = CameraSystem::Of(world());
    activationSequence_ = system.nextActivation++;
    if (std::find(system.cameras.begin(), system.cameras.end(), engine::Ref<VirtualCamera>(this)) ==
        system.cameras.end())
        system.cameras.emplace_back(this);
}

void VirtualCamera::OnDisable() {
    std::erase(CameraSystem::Of(world()).cameras, engine::Ref<VirtualCamera>(this));
}

}  // namespace hs::camera
