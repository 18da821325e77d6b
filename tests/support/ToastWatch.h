#pragma once

#include <string>
#include <vector>

#include "foundation/ToastMessage.h"
#include "platform/engine/Ref.h"
#include "platform/engine/World.h"
#include "platform/ui/Label.h"

namespace hs::testsupport {

// The toasts one phone shows, each found once: a toast stays up for a
// while, so each look reports only those that came up since the last.
class ToastWatch {
public:
    // Under the phone's scope.
    std::vector<ToastMessage*> NewOn(engine::World& phone) {
        std::erase_if(seen_, [](const engine::Ref<ToastMessage>& t) { return !t; });
        std::vector<ToastMessage*> fresh;
        for (ToastMessage* toast : phone.FindObjectsOfType<ToastMessage>()) {
            bool known = false;
            for (const auto& ref : seen_) known = known || ref.Get() == toast;
            if (known) continue;
            seen_.emplace_back(toast);
            fresh.push_back(toast);
        }
        return fresh;
    }

    static std::string TextOf(const ToastMessage& toast) {
        return toast._messageText ? toast._messageText->text() : std::string();
    }

private:
    std::vector<engine::Ref<ToastMessage>> seen_;
};

}  // namespace hs::testsupport
