/*
 * Works out what the canvas groups on an object and its ancestors allow together. The three
 * queries share one upward walk and differ only in what they gather and when they end it.
 */
#include "platform/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Transform.h"

namespace hs::ui {

namespace {

// Visits the enabled groups from `object` upwards, stopping after a group
// that ignores its parents or when `visit` answers false.
template <typename F>
void ForEachGroupUpwards(const engine::GameObject& object, F&& visit) {
    for (const engine::Transform* t = object.transform(); t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* group : t->gameObject()->GetComponents<CanvasGroup>()) {
            if (!group->enabled()) continue;
            if (!visit(*group)) return;
            // Only noted here, so the other groups on this same object still count before the walk
            // ends.
            stop = stop || group->ignoreParentGroups();
        }
        if (stop) return;
    }
}

}  // namespace

void CanvasGroup::SetAlpha(float alpha) { alpha_ = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f); }

bool CanvasGroup::AllowsInteraction(const engine::GameObject& object) {
    bool allowed = true;
    // The assignment's value is the answer: the first group that forbids interaction ends the
    // walk.
    ForEachGroupUpwards(object, [&](const CanvasGroup& g) { return allowed = g.interactable(); });
    return allowed;
}

bool CanvasGroup::AllowsRaycasts(const engine::GameObject& object) {
    bool allowed = true;
    ForEachGroupUpwards(object, [&](const CanvasGroup& g) { return allowed = g.blocksRaycasts(); });
    return allowed;
}

float CanvasGroup::CombinedAlpha(const engine::GameObject& object) {
    float alpha = 1.0f;
    ForEachGroupUpwards(object, [&](const CanvasGroup& g) {
        // Groups of 0.5 and 0.5 give 0.25.
        alpha *= g.alpha();
        return true;
    });
    return alpha;
}

}  // namespace hs::ui
