#pragma once

#include <cstdint>
#include <vector>

#include "platform/camera/CameraState.h"
#include "platform/camera/CameraTarget.h"
#include "platform/camera/LensSettings.h"
#include "platform/engine/Behaviour.h"

namespace hs::camera {

class CameraBody;
class CameraExtension;

// A camera that drives the real one while it is live. Of the virtual
// cameras that are enabled on active objects and not parked, the brain makes live the one
// with the highest priority and, among equals, the one enabled last, so
// switching a camera's object on hands it the view.
class VirtualCamera : public engine::Behaviour {
public:
    CameraTarget Target;
    LensSettings Lens;
    int Priority = 0;
    // False asks the next update to start afresh: the brain cuts to it
    // rather than blending, and extensions get a negative frame time.
    bool PreviousStateIsValid = false;
    // A parked camera is never made live, enabled or not: a rig this phone
    // does not look through (another player's) keeps its cameras parked.
    bool Parked = false;

    engine::Transform* Follow() const { return Target.TrackingTarget.Get(); }
    engine::Transform* LookAt() const { return Target.EffectiveLookAt(); }

    // The state the last update built (the pose it wrote to its transform).
    const CameraState& State() const { return state_; }
    // Builds this frame's state: the body, then each extension at each
    // stage; writes the raw pose to this camera's transform (the brain
    // takes the final one); the state is then valid for the next frame.
    // `outputAspect` fills a lens that leaves the aspect to the real camera.
    const CameraState& UpdateCameraState(float deltaTime, float outputAspect = 16.0f / 9.0f);

    // The frame of the last update and whether it started afresh, so that
    // several brains in one World (each player object has a camera) run a
    // camera's pipeline once a frame and agree on cut or blend.
    int UpdatedFrame() const { return updatedFrame_; }
    bool LastUpdateWasFresh() const { return lastUpdateWasFresh_; }

    // Order of enabling; later is newer (the brain's tie-break).
    std::uint64_t activationSequence() const { return activationSequence_; }
    bool IsLiveCandidate() const { return !Parked && isActiveAndEnabled(); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void FindSteps();

    CameraState state_;
    std::vector<CameraExtension*> extensions_;
    // The steps among this object's components, and the components' ids
    // when they were found.
    std::vector<CameraExtension*> extensionsFound_;
    std::vector<CameraBody*> bodiesFound_;
    std::vector<std::int32_t> componentIds_;
    std::uint64_t activationSequence_ = 0;
    int updatedFrame_ = -1;
    bool lastUpdateWasFresh_ = true;
};

}  // namespace hs::camera
