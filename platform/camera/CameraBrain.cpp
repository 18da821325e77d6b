/*
 * Turns the live virtual camera's state into the pose and lens of the output camera. Awake
 * registers the brain with its world's CameraSystem, whose frame hook calls UpdateWith with the
 * picked camera; ManualUpdate does the picking itself. An update runs the live camera's pipeline
 * unless that already happened this frame, settles cut or blend, then writes the pose and lens.
 */
#include "platform/camera/CameraBrain.h"

#include <algorithm>

#include "platform/camera/CameraSystem.h"
#include "platform/core/SameBits.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

namespace hs::camera {

void CameraBrain::Awake() { CameraSystem::Of(world()).brains.emplace_back(this); }

void CameraBrain::Cut(VirtualCamera& live) {
    blending_ = false;
    ++cutCount_;
    onCameraCut.Invoke(&live);
}

Camera* CameraBrain::OutputCamera() const {
    Camera* output = output_.Get();
    if (!output) output_ = output = GetComponent<Camera>();
    return output;
}


// Every player object's brain writes every frame; asking for the pose it
// last wrote while nothing moved its transform since would change nothing
// and only cost the parent's inverse.
void CameraBrain::WritePose(Vector3 position, Quaternion rotation) {
    engine::Transform* own = transform();
    if (wroteVersion_ == own->poseVersion() && SameBits(position, wrotePosition_) && SameBits(rotation, wroteRotation_))
        return;
    own->SetPositionAndRotation(position, rotation);
    wrotePosition_ = position;
    wroteRotation_ = rotation;
    wroteVersion_ = own->poseVersion();
}

void CameraBrain::ManualUpdate() { UpdateWith(CameraSystem::Of(world()).PickLive()); }

bool CameraBrain::UpdateWith(VirtualCamera* live) {
    Camera* output = OutputCamera();
    if (!output || !live) {
        // Forgetting the active camera makes the next live one count as the first, so the view
        // cuts to it instead of blending from an old pose.
        active_ = nullptr;
        blending_ = false;
        return false;
    }
    const engine::TimeState& time = world().time();
    const float dt = time.deltaTime;
    const bool already = live->UpdatedFrame() == time.frameCount;
    // Must be read before UpdateCameraState, which sets PreviousStateIsValid to true. If the
    // pipeline already ran this frame, the flag it recorded is used instead.
    const bool freshState = already ? live->LastUpdateWasFresh() : !live->PreviousStateIsValid;
    VirtualCamera* previous = active_.Get();
    const CameraState& state = already ? live->State() : live->UpdateCameraState(dt, output->aspect());

    bool switched = false;
    if (live != previous) {
        switched = true;
        // Set before the event, so listeners asking for the active camera get the new one.
        active_ = live;
        onCameraActivated.Invoke(live, previous);
        if (!previous || freshState || DefaultBlendTime <= 0) {
            Cut(*live);
        } else {
            blending_ = true;
            blendElapsed_ = 0;
            blendDuration_ = DefaultBlendTime;
            // Starting from the transform's current pose lets a switch in the middle of a blend
            // carry on from the mixed view without a jump.
            blendFromPosition_ = transform()->position();
            blendFromRotation_ = transform()->rotation();
        }
    } else if (freshState && blending_) {
        switched = true;
        Cut(*live);
    }

    Vector3 position = state.GetFinalPosition();
    Quaternion rotation = state.GetFinalOrientation();
    if (blending_) {
        // A negative frame time never runs the blend backwards. With a duration of 0.5 and frames
        // of 0.1, the first blended frame already shows t = 0.2.
        blendElapsed_ += std::max(dt, 0.0f);
        const float t = std::clamp(blendElapsed_ / blendDuration_, 0.0f, 1.0f);
        // The end point is this frame's pose of the live camera, so the blend follows a moving
        // target.
        position = Vector3::Lerp(blendFromPosition_, position, t);
        rotation = Quaternion::Slerp(blendFromRotation_, rotation, t);
        if (t >= 1) blending_ = false;
    }
    WritePose(position, rotation);
    output->fieldOfView = state.Lens.FieldOfView;
    output->nearClipPlane = state.Lens.NearClipPlane;
    output->farClipPlane = state.Lens.FarClipPlane;
    // Tests the camera's own lens, not the state's: the pipeline fills an unset aspect in the
    // state from the output, and writing that back would fix the screen's ratio as an override.
    if (live->Lens.Aspect > 0) output->SetAspect(live->Lens.Aspect);
    return switched || !already;
}

}  // namespace hs::camera
