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
    FindSteps();
    extensions_.clear();
    CameraBody* body = nullptr;
    for (CameraExtension* e : extensionsFound_)
        if (e->enabled()) extensions_.push_back(e);
    for (CameraBody* b : bodiesFound_)
        if (b->enabled()) {
            body = b;
            break;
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

// Casting every component each frame would cost more than the rest of the
// pipeline; the casts are redone only when the object's list of components
// is another (instance ids are never reused, so a replaced one shows).
void VirtualCamera::FindSteps() {
    const auto& components = gameObject()->components();
    bool same = components.size() == componentIds_.size();
    for (std::size_t i = 0; same && i < components.size(); ++i)
        same = components[i]->GetInstanceID() == componentIds_[i];
    if (same) return;
    componentIds_.clear();
    extensionsFound_.clear();
    bodiesFound_.clear();
    for (const auto& c : components) {
        componentIds_.push_back(c->GetInstanceID());
        if (auto* e = dynamic_cast<CameraExtension*>(c.get())) extensionsFound_.push_back(e);
        if (auto* b = dynamic_cast<CameraBody*>(c.get())) bodiesFound_.push_back(b);
    }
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
