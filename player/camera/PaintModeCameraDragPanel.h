/*
 * Ties pointer events on a UI panel to an OrbitalFollow camera. The four handler interfaces bring
 * in presses, releases, drags and scrolls, which share the pressed-pointer list and the active
 * pointer id. Zoom is kept as a normalised value next to a normal radius and two multipliers, and
 * OnZoomValueChanged passes its value straight to SetNormalizedZoom.
 */
#pragma once

#include <climits>
#include <vector>

#include "platform/camera/OrbitalFollow.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/ui/PointerEvents.h"

namespace hs {

class CameraManager;

// Turns and zooms the paint-mode orbit while a hider paints itself. A drag
// counts only while a single finger is on the panel.
class PaintModeCameraDragPanel final : public engine::Behaviour,
                                       public ui::IPointerDownHandler,
                                       public ui::IPointerUpHandler,
                                       public ui::IDragHandler,
                                       public ui::IScrollHandler {
public:
    // Marks that no pointer is active. INT_MIN leaves zero and small negative numbers free to be
    // real pointer ids.
    static constexpr int NoPointer = INT_MIN;
    static constexpr float MaxVerticalAngle = 89;

    engine::Ref<camera::OrbitalFollow> orbitalFollowCam;
    float tpsSensitivity = 0.1f;
    float minTpsSensitivty = 0.025f;
    float maxTpsSensitivity = 0.3f;
    bool invertY = true;
    float mouseZoomSpeed = 0.05f;
    float maxZoomOutMultiplier = 2;
    float maxZoomInMultiplier = 0.5f;
    float normalizedZoom = 0.5f;
    int activePointerId = NoPointer;
    std::vector<int> activePanelPointers;
    // Has a meaning only once hasNormalRadius is true; the separate flag keeps the initial 0 from
    // being read as a radius.
    float normalRadius = 0;
    bool hasNormalRadius = false;

    void InitPanel();
    void ApplySensitivitySettings(float s);
    void SetNormalizedZoom(float value);
    void OnZoomValueChanged(float value) { SetNormalizedZoom(value); }
    void SetNormalRadiusFromCurrentCamera();
    // The editor's limits on the multipliers and the zoom.
    void OnValidate();

    void OnPointerDown(ui::PointerEventData& eventData) override;
    void OnPointerUp(ui::PointerEventData& eventData) override;
    void OnDrag(ui::PointerEventData& eventData) override;
    void OnScroll(ui::PointerEventData& eventData) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void ApplyZoom();
    void TakeNormalRadiusOnce();

    // Kept with sensitivityListener, since a listener id means something only to the object that
    // issued it.
    engine::Ref<CameraManager> subscribedRig;
    engine::ListenerId sensitivityListener;
};

}  // namespace hs
