/*
 * Checks the graphic's own state first and asks the canvas groups last.
 */
#include "platform/ui/Graphic.h"

#include "platform/ui/CanvasGroup.h"

namespace hs::ui {

bool Graphic::IsVisible() const {
    return isActiveAndEnabled() && color_.a > 0.0f && CanvasGroup::CombinedAlpha(*gameObject()) > 0.0f;
}

}  // namespace hs::ui
