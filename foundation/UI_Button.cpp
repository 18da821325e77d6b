/*
 * Adds scaling, sound and haptics to a button on the same object. Pointer down scales it away from
 * its resting size, and pointer up or exit brings it back; the click feedback comes separately,
 * through the button's onClick. Awake must run first, since it finds the components and records
 * the resting size.
 */
#include "foundation/UI_Button.h"

#include "foundation/VibrationsManager.h"
#include "platform/core/Log.h"
#include "platform/engine/TweenManager.h"

namespace hs {

namespace {

constexpr float kDisabledAlpha = 0.6f;
// Compared with sqrMagnitude, so it stands for a distance of about 0.00001.
constexpr float kScaleTolerance = 9.9999994e-11f;  // squared distance treated as equal

}  // namespace

void UI_Button::Awake() {
    canvasGroup_ = GetComponent<ui::CanvasGroup>();
    button_ = GetComponent<ui::Button>();
    // Read once, so a press that lands during an unfinished tween still scales from the true
    // resting size.
    restScale_ = transform()->localScale();
    if (!button_) return;  // removed by hand: nothing to listen to
    // Leaves the pressed and disabled looks to the scale and alpha set here.
    button_->SetTransition(ui::Selectable::Transition::None);
    clickListener_ = button_->onClick.AddListener([self = engine::Ref<UI_Button>(this)] {
        if (self) self->OnClick();
    });
}

void UI_Button::OnDestroy() {
    if (button_) button_->onClick.RemoveListener(clickListener_);
}

bool UI_Button::interactable() const {
    return canvasGroup_ && button_ && canvasGroup_->interactable() && button_->interactable();
}

// Changes the button and its group together, because interactable() needs both to be on.
void UI_Button::SetInteractable(bool on) {
    if (!canvasGroup_ || !button_) return;
    button_->SetInteractable(on);
    canvasGroup_->SetInteractable(on);
    canvasGroup_->SetAlpha(on ? 1.0f : kDisabledAlpha);
}

void UI_Button::OnClick() {
    if (vibrate) {
        // A world without this manager just gives no vibration; the sound below is handled the
        // same way.
        if (VibrationsManager* haptics = VibrationsManager::Instance()) haptics->Play(HapticPreset::Selection);
    }
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayUISound(pressSound);
}

void UI_Button::ScaleTo(Vector3 scale) { engine::DOScale(*transform(), scale, m_PressDuration); }

void UI_Button::OnPointerDown(ui::PointerEventData&) {
    pointerUp_ = false;
    // The increment is added to each axis: a resting scale of 1 with -0.1 shrinks to 0.9.
    if (interactable() && m_PressScaleIncrement != 0)
        ScaleTo(restScale_ + Vector3::one * m_PressScaleIncrement);
}

void UI_Button::OnPointerUp(ui::PointerEventData&) {
    pointerUp_ = true;
    // A release outside does nothing here, because OnPointerExit has already started the return.
    if (pointerInside_ && m_PressScaleIncrement != 0 && interactable()) ScaleTo(restScale_);
}

void UI_Button::OnPointerEnter(ui::PointerEventData&) { pointerInside_ = true; }

void UI_Button::OnPointerExit(ui::PointerEventData&) {
    pointerInside_ = false;
    // Does not ask interactable(), so a button disabled during a press still regains its size when
    // the pointer leaves.
    if ((transform()->localScale() - restScale_).sqrMagnitude() >= kScaleTolerance) {
        Log::Info("Restoring Scale !!! " + name() + " ");
        ScaleTo(restScale_);
    }
}

}  // namespace hs
