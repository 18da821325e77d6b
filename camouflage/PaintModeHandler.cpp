/*
 * Runs paint mode: it decides when a held pointer may paint, passes colour and size choices to the
 * brush and indicator, and places the indicator where paint lands. Update follows the pointer, or
 * the eyedropper while that is in use. Each decal command that HandleCommandAdded accepts leaves
 * its frame, position and normal, and LateUpdate shows the indicator there only if that frame is
 * the current one. The first accepted command starts painting; release, disabling or destruction
 * ends it. The command listener follows enable and disable, while the colour listeners made in
 * Start last until destruction.
 */
#include "camouflage/PaintModeHandler.h"

#include <algorithm>

#include "camouflage/MainCamera.h"
#include "camouflage/SceneColorDropPicker.h"
#include "foundation/AudioManager.h"
#include "foundation/VibrationsManager.h"
#include "platform/camera/Camera.h"
#include "platform/core/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/TweenManager.h"
#include "platform/physics/Physics.h"

namespace hs {

namespace {

// Indexed by the Required value given to Need, so the order here must follow that enum.
constexpr const char* kMissing[] = {
    "[PaintModeHandler] The decal brush is missing.",
    "[PaintModeHandler] The brush size slider is missing.",
    "[PaintModeHandler] The colour palette is missing.",
    "[PaintModeHandler] The brush indicator is missing.",
    "[PaintModeHandler] The scene colour picker is missing.",
};

// A vector of length 1e-5 or less gives zero, which avoids dividing by almost nothing.
Vector3 NormalizedOrZero(Vector3 v) {
    const float length = v.magnitude();
    return length > 1e-5f ? v / length : Vector3::zero;
}

}  // namespace

// Returns null when the reference is missing, so callers still have to test the result. The bit
// per kind limits the warning to one, since some callers run every frame.
template <typename T>
T* PaintModeHandler::Need(const engine::Ref<T>& ref, Required which) const {
    T* found = ref.Get();
    if (!found && !reportedMissing.test(which)) {
        reportedMissing.set(which);
        Log::Warning(kMissing[which]);
    }
    return found;
}

SceneColorDropPicker* PaintModeHandler::Picker() const {
    SceneColorDropPicker* picker = SceneColorDropPicker::Instance();
    if (!picker && !reportedMissing.test(Eyedropper)) {
        reportedMissing.set(Eyedropper);
        Log::Warning(kMissing[Eyedropper]);
    }
    return picker;
}

// Enabled picking counts as use even before a gesture begins, which holds painting back from that
// moment. It asks the instance directly instead of through Picker, so a missing picker is not
// reported here.
bool PaintModeHandler::IsEyedropperInUse() const {
    const SceneColorDropPicker* picker = SceneColorDropPicker::Instance();
    return picker && (picker->pickingEnabled || picker->IsUserPickingColor());
}

// --- Life cycle.

void PaintModeHandler::FindTouchPointer() {
    // A pointer already set is kept. Otherwise the hit screen's object is tried first, then the
    // mouse pointer's. Both OnEnable and Start call this, so a pointer not found the first time
    // gets a second chance.
    if (_pointerTouch) return;
    if (paint::HitScreen* painter = _hitScreenBase.Get()) _pointerTouch = painter->GetComponent<paint::PointerTouch>();
    if (!_pointerTouch)
        if (paint::PointerMouse* mouse = _pointermouse.Get()) _pointerTouch = mouse->GetComponent<paint::PointerTouch>();
}

void PaintModeHandler::OnEnable() {
    FindTouchPointer();
    if (!commandListener)
        commandListener = paint::PaintableTexture::OnAddCommandGlobal().AddListener(
            [this](paint::PaintableTexture* texture, const paint::CommandDecal* command) {
                HandleCommandAdded(texture, command);
            });
}

void PaintModeHandler::OnDisable() {
    if (commandListener) paint::PaintableTexture::OnAddCommandGlobal().RemoveListener(commandListener);
    commandListener = {};
    // No frame has number -1, so a hit accepted before the disable cannot be shown after the next
    // enable.
    acceptedPaintFrame = -1;
    ClearHit();
    EndPainting();
    // Leaving paint mode ends an eyedropper gesture too, so it never picks
    // in play and the next paint mode starts able to paint.
    if (IsEyedropperInUse()) SceneColorDropPicker::Instance()->EndPickingGesture();
}

void PaintModeHandler::Start() {
    FindTouchPointer();
    paint::PaintDecal* brush = Need(_CwPaintDecal, Brush);
    ui::ColorPalette* palette = Need(_ColorPicker, Palette);
    // The slider takes its starting value from the brush, not the other way round. Setting it
    // without notifying keeps the slider's change listeners from running during set-up.
    if (ui::Slider* slider = Need(brushSizeSlider, Slider); slider && brush) slider->SetValueWithoutNotify(brush->scale.x);
    if (palette) SetPreviewColor(palette->color());

    if (SceneColorDropPicker* picker = Picker()) {
        // Remembered because Instance may return another picker, or none, by the time the
        // listeners are removed; the ids belong to this one.
        startedPicker = picker;
        pickedListener = picker->onColorPicked.AddListener([this](Color c, engine::GameObject*) { OnColorPicked(c); });
        pickingStartedListener = picker->onUserStartedPickingColor.AddListener([this] { OnColorPickingStarted(); });
        pickingEndedListener = picker->onUserStoppedPickingColor.AddListener([this] { OnColorPickingEnded(); });
    }
    if (palette) {
        paletteListener = palette->onColorChanged.AddListener([this](Color c) { OnPaletteColorChanged(c); });
        // From here the palette's colour replaces whatever colour the brush was set up with.
        ChangePaintColor(palette->color());
    }
    onPaintingStarted.AddListener([this] { ApplyPaletteColorToIndicator(); });
    onPaintingEnded.AddListener([this] { ApplyPaletteColorToIndicator(); });
}

void PaintModeHandler::OnDestroy() {
    EndPainting();
    RemoveStartListeners();
    if (commandListener) paint::PaintableTexture::OnAddCommandGlobal().RemoveListener(commandListener);
    commandListener = {};
}

// The picker reference and all ids are cleared at the end, so a second call removes nothing. The
// palette's id is tested because it stays empty if Start found no palette.
void PaintModeHandler::RemoveStartListeners() {
    if (SceneColorDropPicker* picker = startedPicker.Get()) {
        picker->onColorPicked.RemoveListener(pickedListener);
        picker->onUserStartedPickingColor.RemoveListener(pickingStartedListener);
        picker->onUserStoppedPickingColor.RemoveListener(pickingEndedListener);
    }
    if (ui::ColorPalette* palette = _ColorPicker.Get(); palette && paletteListener)
        palette->onColorChanged.RemoveListener(paletteListener);
    startedPicker.Reset();
    pickedListener = pickingStartedListener = pickingEndedListener = paletteListener = {};
}

// --- Listeners.

void PaintModeHandler::ApplyPaletteColorToIndicator() {
    IndicatorHandler* indicator = Need(_indicatorHandler, Indicator);
    ui::ColorPalette* palette = Need(_ColorPicker, Palette);
    if (indicator && palette) indicator->ApplyNewPaintColor(palette->color());
}

void PaintModeHandler::OnColorPicked(Color color) {
    SetPreviewColor(color);
    if (paint::PaintDecal* brush = Need(_CwPaintDecal, Brush)) brush->color = color;
    if (ui::ColorPalette* palette = Need(_ColorPicker, Palette)) palette->SetColor(color);
    // Must follow SetColor, because the indicator takes its colour from the palette and would
    // otherwise show the previous one.
    ApplyPaletteColorToIndicator();
}

void PaintModeHandler::OnPaletteColorChanged(Color color) {
    SetPreviewColor(color);
    if (paint::PaintDecal* brush = Need(_CwPaintDecal, Brush)) brush->color = color;
    ApplyPaletteColorToIndicator();
    // During an eyedropper gesture a palette change only recolours. Going on would turn painting
    // back on and undo OnColorPickingStarted while the user is still picking.
    if (IsEyedropperInUse()) return;
    EnablePainting();
    if (IndicatorHandler* indicator = Need(_indicatorHandler, Indicator))
        indicator->SetIndicatorState(IndicatorHandler::indicatorState::Paint);
}

void PaintModeHandler::OnColorPickingStarted() {
    DisablePainting();
    if (IndicatorHandler* indicator = Need(_indicatorHandler, Indicator)) {
        // DisablePainting has just hidden the indicator through ClearHit, so it is shown again
        // here for picking.
        indicator->SetIndicatorVisable(true);
        indicator->SetIndicatorState(IndicatorHandler::indicatorState::PickColor);
    }
    Log::Info("OnColorPickingStarted");
}

void PaintModeHandler::OnColorPickingEnded() {
    EnablePainting();
    if (IndicatorHandler* indicator = Need(_indicatorHandler, Indicator)) {
        indicator->SetIndicatorState(IndicatorHandler::indicatorState::Paint);
        indicator->SetIndicatorVisable(false);
    }
    // Brings back the interface that ActivateDropColorPicker faded out.
    FadeInterface(1);
}

// --- Operations.

void PaintModeHandler::SetBrushSize() {
    ui::Slider* slider = Need(brushSizeSlider, Slider);
    if (!slider) return;
    const float size = slider->value();
    // Only x and y follow the slider. A scale of (1, 1, 3) with the slider at 0.5 becomes (0.5,
    // 0.5, 3).
    if (paint::PaintDecal* brush = Need(_CwPaintDecal, Brush)) brush->scale = Vector3(size, size, brush->scale.z);
    if (IndicatorHandler* indicator = Need(_indicatorHandler, Indicator)) {
        indicator->SetIndicatorVisable(true);
        indicator->ChangeIndicatorSize(size);
    }
}

void PaintModeHandler::OnStartBrushSizeChanging() {
    isChangingBrushSize = true;
    if (IndicatorHandler* indicator = Need(_indicatorHandler, Indicator)) indicator->SetIndicatorVisable(true);
}

void PaintModeHandler::OnExitBrushSizeChanging() {
    // Cleared before ClearHit, which leaves the indicator visible for as long as this flag is set.
    isChangingBrushSize = false;
    ClearHit();
}

void PaintModeHandler::ActivateDropColorPicker() {
    if (SceneColorDropPicker* picker = Picker()) picker->EnablePicking();
    FadeInterface(0);
}

void PaintModeHandler::FadeInterface(float alpha) {
    ui::CanvasGroup* group = _canvasGroup.Get();
    if (!group) return;
    // The tween may outlive the group, so its callbacks hold a Ref and test it at each step.
    engine::Ref<ui::CanvasGroup> ref(group);
    engine::To([ref] { return ref ? ref->alpha() : 0.0f; },
               [ref](float a) {
                   if (ref) ref->SetAlpha(a);
               },
               alpha, FadeSeconds, {engine::Ref<engine::Object>(group), "alpha"});
}

// The argument reaches only the brush, since the indicator reads the palette. Start passes the
// palette's own colour, which makes the two match.
void PaintModeHandler::ChangePaintColor(Color color) {
    if (paint::PaintDecal* brush = Need(_CwPaintDecal, Brush)) brush->color = color;
    ApplyPaletteColorToIndicator();
}

void PaintModeHandler::ChangeColorPickerColor(Color color) {
    if (ui::ColorPalette* palette = Need(_ColorPicker, Palette)) palette->SetColor(color);
}

void PaintModeHandler::SetPreviewColor(Color color) {
    for (const auto& ref : previewImages)
        if (ui::Image* image = ref.Get()) image->SetColor(color);
}

void PaintModeHandler::PlayStopPaintMusic(bool play) {
    AudioManager* audio = AudioManager::Instance();
    VibrationsManager* haptics = VibrationsManager::Instance();
    if (play) {
        if (audio) audio->PlayPaintSound();
        if (haptics) haptics->ContinuousHaptic(0.15f, 0.25f, 30.0f, HapticPreset::None);
    } else {
        if (audio) audio->PausePaintSound();
        if (haptics) haptics->StopContinuousHaptic();
    }
}

// The mouse pointer is switched by its painting flag, the touch pointer by enabling the component.
// That is why IsPaintingPointerHeld also asks whether the touch pointer is active.
void PaintModeHandler::SetPointerPaintingEnabled(bool enabled) {
    if (paint::PointerMouse* mouse = _pointermouse.Get()) mouse->painting = enabled;
    if (paint::PointerTouch* touch = _pointerTouch.Get()) touch->SetEnabled(enabled);
}

void PaintModeHandler::EnablePainting() {
    paintingEnabled = true;
    SetPointerPaintingEnabled(true);
}

void PaintModeHandler::DisablePainting() {
    paintingEnabled = false;
    ClearHit();
    // Ended here directly, because the pointer may still be held and Update ends painting only on
    // release.
    EndPainting();
    SetPointerPaintingEnabled(false);
}

void PaintModeHandler::EndPainting() {
    if (!isPainting) return;
    // Cleared before the event, so a listener that calls back into EndPainting does not raise it
    // twice. The test above gives one end for each start.
    isPainting = false;
    onPaintingEnded.Invoke();
}

void PaintModeHandler::SetBrushOverflow(float overflow) {
    if (paint::HitScreenCoverage* coverage = _hitScreenCoverage.Get())
        coverage->brushOverflow = std::clamp(overflow, 0.0f, 1.0f);
}

bool PaintModeHandler::IsPaintingPointerHeld() const {
    const paint::PointerMouse* mouse = _pointermouse.Get();
    const paint::PointerTouch* touch = _pointerTouch.Get();
    return (mouse && mouse->PaintingHeld()) || (touch && touch->isActiveAndEnabled() && touch->AnyHeld());
}

// --- The hit and the indicator.

void PaintModeHandler::ClearHit() {
    hasValidPaintHit = false;
    // The size slider shows the indicator for as long as it is dragged.
    if (isChangingBrushSize) return;
    if (IndicatorHandler* indicator = _indicatorHandler.Get()) indicator->SetIndicatorVisable(false);
}

// Unlike ClearHit this also zeroes the position and normal, and it leaves the indicator visible,
// because the eyedropper is about to move it.
void PaintModeHandler::ResetHit() {
    currentPaintPosition = Vector3::zero;
    currentPaintNormal = Vector3::zero;
    hasValidPaintHit = false;
}

void PaintModeHandler::UpdateIndicatorFromPointer() {
    paint::HitScreen* painter = _hitScreenBase.Get();
    // The hit screen's own camera comes first, and the main camera is used only when there is
    // none.
    camera::Camera* camera = painter && painter->camera ? painter->camera.Get() : MainCamera::Find();
    bool haveScreenPoint = false;
    Vector2 screen;
    // A held touch wins over the mouse, and with several fingers down the first in the list is
    // followed.
    if (paint::PointerTouch* touch = _pointerTouch.Get(); touch && touch->isActiveAndEnabled()) {
        const auto held = touch->HeldTouches();
        if (!held.empty()) {
            screen = held.front().screenPosition;
            haveScreenPoint = true;
        }
    }
    if (!haveScreenPoint)
        if (paint::PointerMouse* mouse = _pointermouse.Get(); mouse && mouse->PaintingHeld()) {
            screen = mouse->Position();
            haveScreenPoint = true;
        }
    physics::RaycastHit hit;
    const int mask = painter ? painter->layerMask : physics::Physics::DefaultRaycastLayers;
    if (!camera || !haveScreenPoint ||
        !physics::Physics::Raycast(camera->ScreenPointToRay(Vector3(screen.x, screen.y, 0)), hit,
                                   physics::Physics::kInfinity, mask)) {
        ClearHit();
        return;
    }
    // The point is raised along the surface normal by both offsets together: 0.01 and 0.02 would
    // put it 0.03 above the surface.
    const float lift = (painter ? painter->normalOffset : 0.0f) + indicatorOffset;
    currentPaintPosition = hit.point + hit.normal * lift;
    currentPaintNormal = hit.normal;
    // The ray only shows where the pointer aims. The hit becomes valid in LateUpdate, once a paint
    // command was accepted this frame; until then the normal serves HandleCommandAdded as a
    // fallback.
    hasValidPaintHit = false;
}

void PaintModeHandler::Update() {
    const bool held = IsPaintingPointerHeld();
    // Comes before the eyedropper branch, which can return early, so a released stroke ends even
    // while the eyedropper is in use.
    if (isPainting && !held) EndPainting();
    if (IsEyedropperInUse()) {
        SceneColorDropPicker* picker = SceneColorDropPicker::Instance();
        // A pick gesture ends with its release even when the picker is not
        // set to end it, so one use never leaves paint mode unable to paint.
        if (picker->IsUserPickingColor() && !picker->IsPointerHeld()) {
            picker->EndPickingGesture();
        } else {
            // Reached while picking is enabled but not begun, or while the pointer is still held.
            // Returning keeps the paint branch below from hiding the indicator; a gesture ended
            // above does go on to that branch.
            ResetHit();
            if (IndicatorHandler* indicator = Need(_indicatorHandler, Indicator))
                indicator->HandleMovement(picker->GetIndicatorPositions(), picker->GetIndicatorNormal());
            return;
        }
    }
    if (paintingEnabled && held) {
        UpdateIndicatorFromPointer();
    } else {
        ClearHit();
    }
}

void PaintModeHandler::LateUpdate() {
    if (IsEyedropperInUse()) return;
    // The frame number must match, so a held pointer that painted nothing this frame gets no
    // indicator. The accepted position also replaces the one Update found with its ray.
    if (paintingEnabled && IsPaintingPointerHeld() && acceptedPaintFrame == engine::Time::frameCount()) {
        hasValidPaintHit = true;
        currentPaintPosition = acceptedPaintPosition;
        currentPaintNormal = acceptedPaintNormal;
        if (IndicatorHandler* indicator = Need(_indicatorHandler, Indicator)) {
            indicator->SetIndicatorVisable(true);
            indicator->HandleMovement(currentPaintPosition, currentPaintNormal);
        }
        return;
    }
    ClearHit();
}

// --- Accepting paint.

Vector3 PaintModeHandler::GetDecalPosition(const paint::CommandDecal& command) {
    switch (command.extrusions) {
        // A line from (0, 0, 0) to (2, 0, 0) gives (1, 0, 0).
        case paint::Extrusions::Line: return (command.position + command.endPosition) * 0.5f;
        case paint::Extrusions::Quad:
            // A fourth corner within 0.01 of the first makes the quad a triangle, and averaging
            // four would count that corner twice. Corners (0, 0), (3, 0) and (0, 3) give (1, 1)
            // this way instead of (0.75, 0.75).
            if ((command.endPosition2 - command.position).sqrMagnitude() < 1e-4f)
                return (command.position + command.endPosition + command.position2) / 3.0f;
            return (command.position + command.endPosition + command.position2 + command.endPosition2) * 0.25f;
        case paint::Extrusions::Point: break;
    }
    return command.position;
}

void PaintModeHandler::HandleCommandAdded(paint::PaintableTexture*, const paint::CommandDecal* command) {
    // The event is global and reports commands for any texture, so previews are dropped here, and
    // so are commands that arrive while no painting pointer is held.
    if (!command || command->preview) return;
    if (!paintingEnabled || !IsPaintingPointerHeld() || IsEyedropperInUse()) return;
    // Stamped for each accepted command, not just the first, because LateUpdate compares it with
    // the current frame.
    acceptedPaintFrame = engine::Time::frameCount();
    // The decal's direction is reversed to face out of the surface. If it is shorter than about
    // 0.01, the normal from Update's ray is used, and failing that, forward.
    Vector3 direction = Vector3::forward;
    if (command->direction.sqrMagnitude() > 1e-4f) {
        direction = command->direction * -1.0f;
    } else if (currentPaintNormal.sqrMagnitude() > 1e-4f) {
        direction = currentPaintNormal;
    }
    direction = NormalizedOrZero(direction);
    // With direction (0, -1, 0), centre (1, 0, 0) and an offset of 0.1, the normal is (0, 1, 0)
    // and the indicator goes to (1, 0.1, 0).
    acceptedPaintPosition = GetDecalPosition(*command) + direction * indicatorOffset;
    acceptedPaintNormal = direction;
    // Later commands of the same stroke stop here, after updating the hit, so onPaintingStarted is
    // raised once until EndPainting clears the flag.
    if (isPainting) return;
    isPainting = true;
    onPaintingStarted.Invoke();
}

}  // namespace hs
