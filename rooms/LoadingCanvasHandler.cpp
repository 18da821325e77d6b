#include "rooms/LoadingCanvasHandler.h"

#include "platform/engine/GameObject.h"

namespace hs {

void LoadingCanvasHandler::ShowLoading(const std::string& text) {
    if (pendingHide_.IsRunning()) StopCoroutine(pendingHide_);
    pendingHide_ = {};
    gameObject()->SetActive(true);
    SetLoadingMessage(text);
}

void LoadingCanvasHandler::SetLoadingMessage(const std::string& text) {
    if (ui::Label* label = loadingMessage.Get()) label->SetText(text);
}

void LoadingCanvasHandler::HideLoading(float delaySeconds) {
    if (pendingHide_.IsRunning()) StopCoroutine(pendingHide_);
    pendingHide_ = {};
    // An overlay that is already hidden has nothing left to hide later, and
    // a routine cannot start on it.
    if (delaySeconds <= 0 || !gameObject()->activeInHierarchy()) {
        gameObject()->SetActive(false);
        return;
    }
    pendingHide_ = StartCoroutine(HideAfter(delaySeconds));
}

engine::Coroutine LoadingCanvasHandler::HideAfter(float delaySeconds) {
    co_await engine::WaitForSeconds(delaySeconds);
    pendingHide_ = {};
    // Deactivating the overlay also ends this routine, after this step.
    gameObject()->SetActive(false);
}

}  // namespace hs
