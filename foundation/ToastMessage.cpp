/*
 * Holds one toast's text and its lifetime: Start begins a timer when a length is set, and the
 * timer ends in the same DestroyToast that others can call earlier.
 */
#include "foundation/ToastMessage.h"

#include "platform/core/Log.h"
#include "platform/engine/World.h"

namespace hs {

void ToastMessage::SetMessage(const std::string& message) {
    if (!_messageText) {
        Log::Error("ToastMessage on " + name() + " has no message text label.");
        return;
    }
    _messageText->SetText(message);
}

// Takes the whole object, which also ends a timer still waiting in Animate.
void ToastMessage::DestroyToast() { world().Destroy(gameObject()); }

void ToastMessage::Start() {
    if (animationLength > 0) StartCoroutine(Animate(animationLength));
}

engine::Coroutine ToastMessage::Animate(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    DestroyToast();
}

}  // namespace hs
