/*
 * Computes a layout group's preferred size from its direct children. ForLaidOutChildren picks the
 * children that count, Along adds them up on the stacking axis, and Across takes the largest on
 * the other one.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace hs::ui {

namespace {

// Passes null for an active child without a LayoutElement, so that child still counts for spacing.
template <class F>
void ForLaidOutChildren(const engine::GameObject& object, F&& f) {
    engine::Transform* t = object.transform();
    for (int i = 0; i < t->childCount(); ++i) {
        engine::GameObject* child = t->GetChild(i)->gameObject();
        if (!child->activeSelf()) continue;
        const auto* element = child->GetComponent<LayoutElement>();
        if (element && element->ignoreLayout) continue;
        f(element);
    }
}

}  // namespace

float LayoutGroup::Along(bool vertical) const {
    float total = paddingStart + paddingEnd;
    int count = 0;
    ForLaidOutChildren(*gameObject(), [&](const LayoutElement* e) {
        // Spacing goes before each child but the first: heights 30 and 50 with spacing 10 and
        // paddings 5 and 5 give 100.
        if (count++ > 0) total += spacing;
        if (e) total += vertical ? e->preferredHeight : e->preferredWidth;
    });
    return total;
}

float LayoutGroup::Across(bool vertical) const {
    float largest = 0;
    ForLaidOutChildren(*gameObject(), [&](const LayoutElement* e) {
        // The flag names the stacking axis, so a vertical group compares widths here.
        if (e) largest = std::max(largest, vertical ? e->preferredWidth : e->preferredHeight);
    });
    return largest + 2 * paddingAcross;
}

float LayoutGroup::preferredWidth() const {
    return axis == Axis::Horizontal ? Along(false) : Across(true);
}
float LayoutGroup::preferredHeight() const {
    return axis == Axis::Vertical ? Along(true) : Across(false);
}

}  // namespace hs::ui
