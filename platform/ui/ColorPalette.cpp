/*
 * Holds the chosen colour and announces changes. A player's choice passes the interactable check
 * and then takes the same path as SetColor.
 */
#include "platform/ui/ColorPalette.h"

#include <cmath>

namespace hs::ui {

namespace {

bool IsNumber(const Color& c) { return !std::isnan(c.r) && !std::isnan(c.g) && !std::isnan(c.b) && !std::isnan(c.a); }

}  // namespace

void ColorPalette::SetColor(Color color) {
    if (!IsNumber(color) || color.Equals(color_)) return;
    // Stored before the event, so handlers calling color() see the new value.
    color_ = color;
    onColorChanged.Invoke(color_);
}

void ColorPalette::SetColorWithoutNotify(Color color) {
    if (IsNumber(color)) color_ = color;
}

void ColorPalette::Choose(Color color) {
    if (IsInteractable()) SetColor(color);
}

}  // namespace hs::ui
