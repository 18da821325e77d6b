#pragma once

#include "platform/engine/Behaviour.h"

namespace hs::ui {

// Fades, locks or hides from the pointer a whole subtree of the UI. Groups
// combine down the hierarchy: alpha multiplies, and any enabled group that
// is not interactable (or does not block raycasts) switches that off for
// everything under it, unless a group ignores its parents.
class CanvasGroup : public engine::Behaviour {
public:
    float alpha() const { return alpha_; }
    // Clamped to 0..1.
    void SetAlpha(float alpha);
    bool interactable() const { return interactable_; }
    void SetInteractable(bool interactable) { interactable_ = interactable; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool blocks) { blocksRaycasts_ = blocks; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool ignore) { ignoreParentGroups_ = ignore; }

    // What the groups on `object` and above it allow.
    static bool AllowsInteraction(const engine::GameObject& object);
    static bool AllowsRaycasts(const engine::GameObject& object);
    static float CombinedAlpha(const engine::GameObject& object);

private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace hs::ui
