#pragma once

#include "platform/engine/SceneEvent.h"
#include "platform/ui/Selectable.h"

namespace hs::ui {

// An on/off switch: a click flips it while it can be used; every real change
// of the value raises onValueChanged with the new value.
class Toggle : public Selectable, public IPointerClickHandler {
public:
    engine::SceneEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    // For a scene builder or a refresh that must not look like a player's change.
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }

    void OnPointerClick(PointerEventData& eventData) override;

private:
    bool isOn_ = false;
};

}  // namespace hs::ui
