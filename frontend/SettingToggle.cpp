/*
 * Shows a given state at once or with a sliding knob. Clicks do not change the state here:
 * listeners are told of them and are expected to call Set.
 */
#include "frontend/SettingToggle.h"

#include "platform/engine/TweenManager.h"

namespace hs {

void SettingToggle::Set(bool on, bool animate) {
    isOn = on;
    if (engine::GameObject* object = onBG.Get()) object->SetActive(on);
    if (engine::GameObject* object = offBG.Get()) object->SetActive(!on);
    ui::RectTransform* knob = handle.Get();
    if (!knob) return;
    const float target = on ? onPos : offPos;
    // Stopped before either path, or an earlier slide would keep pulling the knob away from its
    // new position.
    knobTween.Kill();
    if (!animate) {
        knob->SetAnchoredPosition(Vector2{target, knob->anchoredPosition().y});
        return;
    }
    engine::Ref<ui::RectTransform> ref(knob);
    knobTween = engine::To([ref] { return ref ? ref->anchoredPosition().x : 0.0f; },
                           [ref](float x) {
                               // Only x is animated; y is read afresh at each step.
                               if (ref) ref->SetAnchoredPosition(Vector2{x, ref->anchoredPosition().y});
                           },
                           target, SlideSeconds);
}

void SettingToggle::AddListener(std::function<void()> action) {
    if (ui::Button* b = button.Get()) b->onClick.AddListener(std::move(action));
}

void SettingToggle::OnDestroy() {
    knobTween.Kill();
    if (ui::Button* b = button.Get()) b->onClick.RemoveAllListeners();
}

}  // namespace hs
