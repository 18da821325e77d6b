/*
 * Keeps a number within a range, with every setter ending in Set, which clamps, compares, stores
 * and optionally notifies.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace hs::ui {

void Slider::SetRange(float minValue, float maxValue) {
    if (!std::isfinite(minValue) || !std::isfinite(maxValue)) return;
    // Ordered ends are a precondition of std::clamp.
    minValue_ = std::min(minValue, maxValue);
    maxValue_ = std::max(minValue, maxValue);
    Set(value_, true);
}

void Slider::SetWholeNumbers(bool whole) {
    wholeNumbers_ = whole;
    Set(value_, true);
}

void Slider::SetValue(float value) { Set(value, true); }
void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

float Slider::normalizedValue() const {
    // An empty range gives 0 instead of dividing by zero.
    return maxValue_ > minValue_ ? (value_ - minValue_) / (maxValue_ - minValue_) : 0.0f;
}

void Slider::Drag(float value) {
    if (IsInteractable()) SetValue(value);
}

float Slider::Clamp(float value) const {
    float v = std::clamp(value, minValue_, maxValue_);
    return wholeNumbers_ ? std::round(v) : v;
}

void Slider::Set(float value, bool notify) {
    // NaN would pass through the clamp and differ from every stored value.
    if (std::isnan(value)) return;
    const float v = Clamp(value);
    if (v == value_) return;
    // Stored before the event, so a listener reading value() sees the new number.
    value_ = v;
    if (notify) onValueChanged.Invoke(v);
}

}  // namespace hs::ui
