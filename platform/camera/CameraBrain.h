#pragma once

#include <cstdint>
#include <tuple>

#include "platform/camera/Camera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"

namespace hs::camera {

// Sits on the real camera and, once a frame after every LateUpdate, makes
// the chosen virtual camera live, runs its pipeline and writes the final
// pose and lens to the real camera (see README for the frame order).
//
// When the live camera changes the brain cuts to the new one if there was
// none before, if the new one has no valid previous state or if the blend
// time is 0; otherwise it blends from the pose it last wrote to the new
// camera's over DefaultBlendTime seconds of scaled time. A live camera that
// is told it has no valid previous state also ends a running blend.
class CameraBrain : public engine::Behaviour {
public:
    using RequiredComponents = std::tuple<Camera>;
    static constexpr bool kDisallowMultiple = true;

    float DefaultBlendTime = 0.5f;

    // Incoming, outgoing (null when there was none): the live camera changed.
    engine::SceneEvent<VirtualCamera*, VirtualCamera*> onCameraActivated;
    // The view jumped rather than blended.
    engine::SceneEvent<VirtualCamera*> onCameraCut;

    VirtualCamera* ActiveVirtualCamera() const { return active_.Get(); }
    bool IsBlending() const { return blending_; }
    int CutCount() const { return cutCount_; }
    Camera* OutputCamera() const;

    // The brain's update; the frame hook calls it, tests may too.
    void ManualUpdate();
    // The same with the live camera already picked; true when the update may
    // have changed which camera is live (it ran the live camera's pipeline
    // or told listeners of a switch), so the next brain picks again.
    bool UpdateWith(VirtualCamera* live);

protected:
    void Awake() override;

private:
    void Cut(VirtualCamera& live);
    void WritePose(Vector3 position, Quaternion rotation);

    mutable engine::Ref<Camera> output_;
    engine::Ref<VirtualCamera> active_;
    bool blending_ = false;
    float blendElapsed_ = 0;
    float blendDuration_ = 0;
    Vector3 blendFromPosition_;
    Quaternion blendFromRotation_ = Quaternion::identity;
    int cutCount_ = 0;
    // The pose last written and the transform's version right after.
    Vector3 wrotePosition_;
    Quaternion wroteRotation_ = Quaternion::identity;
    std::uint64_t wroteVersion_ = ~std::uint64_t{0};
};

}  // namespace hs::camera
