#pragma once

#include <string>

#include "foundation/Singleton.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Label.h"

namespace hs {

// Short messages over every screen, for the whole run of the app. Each toast
// is a copy of a template that carries a ToastMessage; toasts stack without
// limit, each living until its own animation ends. The text is shown exactly
// as given (callers pass it already localised).
class ToastManager : public PersistentSingleton<ToastManager> {
public:
    engine::ObjectTemplate _normalToast;
    engine::ObjectTemplate _gameplayToast;
    engine::ObjectTemplate _successToast;
    engine::ObjectTemplate _errorToast;
    engine::ObjectTemplate _message;
    engine::Ref<engine::Transform> _toastParent;
    engine::Ref<ui::Label> _buriedMessage;

    void ShowNormalToast(const std::string& message);
    void ShowGameplayToast(const std::string& message);
    void ShowToastSuccess(const std::string& message);
    void ShowToastError(const std::string& message);
    // Under the manager's own object, where the toast parent's layout does
    // not apply.
    void ShowMessage(const std::string& message);

    // The persistent notice that a hider is buried in the scenery.
    void ShowBuriedMessage();
    void HideBuriedMessage();

private:
    void Show(const engine::ObjectTemplate& toastTemplate, const char* kind, engine::Transform* parent,
              const std::string& message);
    void SetBuriedMessageShown(bool shown);
};

}  // namespace hs
