#pragma once

#include "platform/engine/SceneEvent.h"
#include "platform/ui/Selectable.h"

namespace hs::ui {

// A value picked between two ends. The value is always kept inside the range
// (rounded with wholeNumbers); a real change raises onValueChanged.
class Slider : public Selectable {
public:
    engine::SceneEvent<float> onValueChanged;

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    // Either order; the value is brought into the new range (and notified
    // when that changes it).
    void SetRange(float minValue, float maxValue);
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool whole);

    float value() const { return value_; }
    // A value that is not a number is ignored.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // 0 at the low end, 1 at the high end.
    float normalizedValue() const;

    // What a player's drag does: only while the slider can be used.
    void Drag(float value);

private:
    float Clamp(float value) const;
    void Set(float value, bool notify);

    float minValue_ = 0;
    float maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
};

}  // namespace hs::ui
