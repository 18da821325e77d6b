#pragma once

#include <climits>

#include "platform/camera/OrbitalFollow.h"
#include "platform/camera/PanTilt.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/ui/PointerEvents.h"

namespace hs {

class CameraManager;

// The invisible panel over the free part of the screen: the finger that
// went down last turns the local camera (pan and tilt in first person, the
// orbit in third person, the spectating orbit while spectating).
class CameraDragPanel final : public engine::Behaviour,
                              public ui::IPointerDownHandler,
                              public ui::IPointerUpHandler,
                              public ui::IDragHandler {
public:
    static constexpr int NoPointer = INT_MIN;

    engine::Ref<camera::PanTilt> panTilt;
    engine::Ref<camera::OrbitalFollow> orbitalFollowCam;
    float fpsSensitivity = 0.08f;
    float tpsSensitivity = 0.1f;
    float minFpsSensitivty = 0.01f;
    float maxFpsSensitivity = 0.2f;
    float minTpsSensitivty = 0.025f;
    float maxTpsSensitivity = 0.3f;
    bool invertY = true;
    int activePointerId = NoPointer;
    bool isFpsMode = false;

    void InitPanel();
    void ApplySensitivitySettings(float s);
    void RefreshCameraReferences(CameraManager* rig);
    // What the binder hands over: the rig's components and mode, no pointer.
    void ApplyRig(CameraManager& rig);

    void OnPointerDown(ui::PointerEventData& eventData) override;
    void OnPointerUp(ui::PointerEventData& eventData) override;
    void OnDrag(ui::PointerEventData& eventData) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Unsubscribe();

    engine::Ref<CameraManager> subscribedRig;
    engine::ListenerId switchedListener;
    engine::ListenerId sensitivityListener;
};

}  // namespace hs
