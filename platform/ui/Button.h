#pragma once

#include "platform/engine/SceneEvent.h"
#include "platform/ui/Selectable.h"

namespace hs::ui {

// A push button: a click on it raises onClick, but only while it can be
// used (see Selectable::IsInteractable).
class Button : public Selectable, public IPointerClickHandler {
public:
    engine::SceneEvent<> onClick;

    void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace hs::ui
