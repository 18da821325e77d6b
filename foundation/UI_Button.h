#pragma once

#include <tuple>

#include "foundation/AudioManager.h"
#include "platform/core/Vector3.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/PointerEvents.h"

namespace hs {

// Press feedback for a button on the same object: a press shrinks it
// briefly, a click plays an interface sound and, when asked, a selection
// haptic, and a disabled button is drawn at 60 % opacity. Adding it adds
// the button and canvas group it needs when the object has none.
class UI_Button : public engine::Behaviour,
                  public ui::IPointerDownHandler,
                  public ui::IPointerUpHandler,
                  public ui::IPointerEnterHandler,
                  public ui::IPointerExitHandler {
public:
    using RequiredComponents = std::tuple<ui::Button, ui::CanvasGroup>;
    static constexpr bool kDisallowMultiple = true;

    AudioManager::UISounds pressSound = AudioManager::UISounds::None;
    bool vibrate = false;
    float m_PressScaleIncrement = -0.2f;
    float m_PressDuration = 0.2f;

    // Both the button and its canvas group allow interaction.
    bool interactable() const;
    void SetInteractable(bool on);

    void OnPointerDown(ui::PointerEventData& eventData) override;
    void OnPointerUp(ui::PointerEventData& eventData) override;
    void OnPointerEnter(ui::PointerEventData& eventData) override;
    void OnPointerExit(ui::PointerEventData& eventData) override;

    Vector3 restScale() const { return restScale_; }
    bool pointerUp() const { return pointerUp_; }
    bool pointerInside() const { return pointerInside_; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnClick();
    void ScaleTo(Vector3 scale);

    engine::Ref<ui::CanvasGroup> canvasGroup_;
    engine::Ref<ui::Button> button_;
    engine::ListenerId clickListener_;
    Vector3 restScale_ = Vector3::one;
    bool pointerUp_ = false;
    bool pointerInside_ = false;
};

}  // namespace hs
