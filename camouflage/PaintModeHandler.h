#pragma once

#include <bitset>
#include <vector>

#include "camouflage/IndicatorHandler.h"
#include "platform/core/Color.h"
#include "platform/core/Vector3.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/paint/CommandDecal.h"
#include "platform/paint/HitScreen.h"
#include "platform/paint/PaintDecal.h"
#include "platform/paint/PaintableTexture.h"
#include "platform/paint/PointerMouse.h"
#include "platform/paint/PointerTouch.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ColorPalette.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

namespace hs {

class SceneColorDropPicker;

// The hider's paint screen: brush colour and size, the palette, the scene
// eyedropper, the brush indicator, the painting events, the paint sound
// and haptic. It sits on the paint interface, so showing the interface
// starts paint mode and hiding it ends any painting.
class PaintModeHandler final : public engine::Behaviour {
public:
    static constexpr float PickIndicatorOffset = 0.06f;
    static constexpr float FadeSeconds = 0.3f;

    // --- Scene values.
    engine::Ref<paint::PaintDecal> _CwPaintDecal;
    engine::Ref<ui::Slider> brushSizeSlider;
    std::vector<engine::Ref<ui::Image>> previewImages;
    engine::Ref<ui::ColorPalette> _ColorPicker;
    engine::Ref<paint::PointerMouse> _pointermouse;
    engine::Ref<paint::PointerTouch> _pointerTouch;
    engine::Ref<paint::HitScreen> _hitScreenBase;
    engine::Ref<paint::HitScreenCoverage> _hitScreenCoverage;
    engine::Ref<IndicatorHandler> _indicatorHandler;
    engine::SceneEvent<> onPaintingStarted;
    engine::SceneEvent<> onPaintingEnded;
    engine::Ref<ui::CanvasGroup> _canvasGroup;
    float indicatorOffset = 0.05f;

    // --- Operations, most bound to the interface's controls.
    void SetBrushSize();
    void OnStartBrushSizeChanging();
    void OnExitBrushSizeChanging();
    void ActivateDropColorPicker();
    void ChangePaintColor(Color color);
    void ChangeColorPickerColor(Color color);
    void SetPreviewColor(Color color);
    void PlayStopPaintMusic(bool play);
    void EnablePainting();
    void DisablePainting();
    void EndPainting();
    void SetBrushOverflow(float overflow);
    bool IsPaintingPointerHeld() const;

    // --- State.
    bool IsPainting() const { return isPainting; }
    bool PaintingEnabled() const { return paintingEnabled; }
    bool IsChangingBrushSize() const { return isChangingBrushSize; }
    int AcceptedPaintFrame() const { return acceptedPaintFrame; }
    Vector3 AcceptedPaintPosition() const { return acceptedPaintPosition; }
    Vector3 AcceptedPaintNormal() const { return acceptedPaintNormal; }
    Vector3 CurrentPaintPosition() const { return currentPaintPosition; }
    Vector3 CurrentPaintNormal() const { return currentPaintNormal; }
    bool HasValidPaintHit() const { return hasValidPaintHit; }
    // The eyedropper is switched on or a pick gesture is under way.
    bool IsEyedropperInUse() const;

    // The centre of a command's location: its point, the middle of its
    // line, or the mean of its quad (of three corners when the last
    // repeats the first).
    static Vector3 GetDecalPosition(const paint::CommandDecal& command);
    // The command-added event's handler: takes a stroke as the paint mode's own.
    void HandleCommandAdded(paint::PaintableTexture* texture, const paint::CommandDecal* command);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    enum Required { Brush, Slider, Palette, Indicator, Eyedropper, RequiredCount };
    template <typename T>
    T* Need(const engine::Ref<T>& ref, Required which) const;
    SceneColorDropPicker* Picker() const;
    void FindTouchPointer();
    void SetPointerPaintingEnabled(bool enabled);
    void ClearHit();
    void ResetHit();
    void UpdateIndicatorFromPointer();
    void FadeInterface(float alpha);
    void ApplyPaletteColorToIndicator();
    void OnColorPicked(Color color);
    void OnColorPickingStarted();
    void OnColorPickingEnded();
    void OnPaletteColorChanged(Color color);
    void RemoveStartListeners();

    bool isPainting = false;
    bool paintingEnabled = true;
    bool isChangingBrushSize = false;
    int acceptedPaintFrame = -1;
    Vector3 acceptedPaintPosition;
    Vector3 acceptedPaintNormal = Vector3::forward;
    Vector3 currentPaintPosition;
    Vector3 currentPaintNormal;
    bool hasValidPaintHit = false;

    engine::ListenerId commandListener;
    engine::Ref<SceneColorDropPicker> startedPicker;
    engine::ListenerId pickedListener, pickingStartedListener, pickingEndedListener, paletteListener;
    mutable std::bitset<RequiredCount> reportedMissing;
};

}  // namespace hs
