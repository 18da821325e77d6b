#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"

namespace hs::ui {

// Base of the controls a player operates (buttons now; toggles, sliders and
// input fields derive from it too). It tracks the pointer over it and
// answers whether it can be used at all: its own flag and every canvas
// group above it must allow interaction.
class Selectable : public engine::Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    // How the control shows its state on its target graphic.
    enum class Transition { None, ColorTint, SpriteSwap, Animation };
    enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

    bool interactable() const { return interactable_; }
    void SetInteractable(bool interactable) { interactable_ = interactable; }
    // Its own flag and the canvas groups above it; false while disabled.
    bool IsInteractable() const;

    Transition transition() const { return transition_; }
    void SetTransition(Transition transition) { transition_ = transition; }
    Graphic* targetGraphic() const { return targetGraphic_.Get(); }
    void SetTargetGraphic(Graphic* graphic) { targetGraphic_ = graphic; }

    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }
    SelectionState currentSelectionState() const;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;

protected:
    Selectable() = default;
    void OnDisable() override;

private:
    bool interactable_ = true;
    Transition transition_ = Transition::ColorTint;
    engine::Ref<Graphic> targetGraphic_;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
};

}  // namespace hs::ui
