#pragma once

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Label.h"

namespace hs {

// The full-screen loading overlay: shown with a text across room starts,
// scene changes and leaves, hidden at once or after a delay.
class LoadingCanvasHandler : public engine::Behaviour {
public:
    // The overlay's text element, set by the scene.
    engine::Ref<ui::Label> loadingMessage;

    ui::Label* LoadingMessage() const { return loadingMessage.Get(); }

    // Ends a pending delayed hide, activates the overlay and sets the text.
    void ShowLoading(const std::string& text);
    // Sets the text; visibility is unchanged.
    void SetLoadingMessage(const std::string& text);
    // At 0 or below hides at once; otherwise replaces a pending delayed hide
    // with one after `delaySeconds` of scaled time.
    void HideLoading(float delaySeconds);

    bool HasPendingHide() const { return pendingHide_.IsRunning(); }

private:
    engine::Coroutine HideAfter(float delaySeconds);

    engine::CoroutineHandle pendingHide_;
};

}  // namespace hs
