#pragma once

#include "platform/core/Rect.h"
#include "platform/core/Vector2.h"
#include "platform/core/Vector2Int.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Ref.h"
#include "platform/ui/RectTransform.h"

namespace hs {

// Fits a full-screen panel's anchors to the device's safe area (clear of
// notches and rounded corners). The safe area is captured once per run of
// the app and reused for every panel; after that only changes of the screen
// size, the orientation or the panel recompute the anchors. Some devices
// report the area late, so enabling, focus changes and pauses refresh again
// on each of the next frames.
class SafeArea : public engine::Behaviour, public ui::IRectTransformDimensionsHandler {
public:
    static constexpr int DelayedRefreshFrameCount = 8;
    static constexpr float AnchorTolerance = 0.001f;

    engine::Ref<ui::RectTransform> Panel;
    bool ConformX = true;
    bool ConformY = true;
    bool Logging = false;
    Rect LastSafeArea{0, 0, 0, 0};
    Vector2Int LastScreenSize{0, 0};
    engine::ScreenOrientation LastOrientation = engine::ScreenOrientation::AutoRotation;

    void Refresh(bool force);

    // The area captured this run (the first call captures it).
    Rect GetSafeArea();
    // Anchors of `area` on the current screen; false when the screen has no
    // size or an anchor would be negative.
    bool TryGetAnchors(Rect area, Vector2& anchorMin, Vector2& anchorMax) const;

    void OnRectTransformDimensionsChange() override;

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationPause(bool paused) override;

private:
    void QueueDelayedRefresh();
    engine::Coroutine DelayedRefreshRoutine();
    engine::Coroutine LateRefreshRoutine();
    void ApplySafeArea(Rect area);
    bool AnchorsMatch(Rect area) const;
    Rect Conform(Rect area) const;

    engine::CoroutineHandle DelayedRefresh;
};

}  // namespace hs
