/*
 * Each toast method picks a template, a name for the log and a parent, and passes them to Show,
 * which copies the template, finds its ToastMessage and sets the text. The manager keeps no hold
 * on the copy, which removes itself. The buried notice works differently: it is a single existing
 * label whose object is switched on and off.
 */
#include "foundation/ToastManager.h"

#include "foundation/ToastMessage.h"
#include "platform/core/Log.h"

namespace hs {

void ToastManager::ShowNormalToast(const std::string& message) {
    Show(_normalToast, "normal toast", _toastParent.Get(), message);
}

void ToastManager::ShowGameplayToast(const std::string& message) {
    Show(_gameplayToast, "gameplay toast", _toastParent.Get(), message);
}

void ToastManager::ShowToastSuccess(const std::string& message) {
    Show(_successToast, "success toast", _toastParent.Get(), message);
}

void ToastManager::ShowToastError(const std::string& message) {
    Show(_errorToast, "error toast", _toastParent.Get(), message);
}

void ToastManager::ShowMessage(const std::string& message) { Show(_message, "message", transform(), message); }

// A missing template or a template without a ToastMessage is a fault of the
// scene: it is logged and no copy is left behind.
void ToastManager::Show(const engine::ObjectTemplate& toastTemplate, const char* kind, engine::Transform* parent,
                        const std::string& message) {
    if (!toastTemplate) {
        Log::Error(std::string("ToastManager: the ") + kind + " template is missing.");
        return;
    }
    engine::GameObject* copy = world().Instantiate(toastTemplate, parent);
    // The argument true also searches inactive children, so a template may keep its message part
    // hidden at first.
    auto* toast = copy->GetComponentInChildren<ToastMessage>(true);
    if (!toast) {
        Log::Error(std::string("ToastManager: the ") + kind + " template has no ToastMessage.");
        // Removed at once instead of at the end of the frame, so a copy without text is not drawn.
        world().DestroyImmediate(copy);
        return;
    }
    toast->SetMessage(message);
}

void ToastManager::ShowBuriedMessage() { SetBuriedMessageShown(true); }

void ToastManager::HideBuriedMessage() { SetBuriedMessageShown(false); }

// Sets a state and does not count calls, so one hide ends any number of shows.
void ToastManager::SetBuriedMessageShown(bool shown) {
    if (!_buriedMessage) {
        Log::Error("ToastManager: the buried message is missing.");
        return;
    }
    _buriedMessage->gameObject()->SetActive(shown);
}

}  // namespace hs
