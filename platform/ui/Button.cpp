/*
 * Turns a pointer click into onClick, ignoring it while not interactable.
 */
#include "platform/ui/Button.h"

namespace hs::ui {

void Button::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace hs::ui
