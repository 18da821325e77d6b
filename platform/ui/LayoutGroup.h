#pragma once

#include "platform/engine/Behaviour.h"

namespace hs::ui {

// The size a child asks its layout group for; a child without one asks for 0.
class LayoutElement : public engine::Behaviour {
public:
    float preferredWidth = 0;
    float preferredHeight = 0;
    bool ignoreLayout = false;
};

// Stacks its active children along one axis (vertical or horizontal): its
// preferred size along that axis is the padding, the children's preferred
// sizes and the spacing between them; across, the largest child plus padding.
class LayoutGroup : public engine::Behaviour {
public:
    enum class Axis { Vertical, Horizontal };
    Axis axis = Axis::Vertical;
    float spacing = 0;
    float paddingStart = 0;  // top or left
    float paddingEnd = 0;    // bottom or right
    float paddingAcross = 0;  // both sides across the axis

    float preferredWidth() const;
    float preferredHeight() const;

private:
    float Along(bool vertical) const;
    float Across(bool vertical) const;
};

}  // namespace hs::ui
