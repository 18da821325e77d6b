/*
 * Stores a changed state first and then raises the event, so listeners see it.
 */
#include "platform/ui/Toggle.h"

namespace hs::ui {

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

}  // namespace hs::ui
