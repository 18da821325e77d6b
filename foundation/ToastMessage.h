#pragma once

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Label.h"

namespace hs {

// One toast on screen: a copy of a toast template. Its animation ends by
// calling DestroyToast; headless, the template gives the animation's length
// and the toast destroys itself when it has played.
class ToastMessage : public engine::Behaviour {
public:
    engine::Ref<ui::Label> _messageText;
    // Seconds of game time the toast's animation lasts; 0 or less: until
    // something calls DestroyToast.
    float animationLength = 0;

    void SetMessage(const std::string& message);
    void DestroyToast();

protected:
    void Start() override;

private:
    engine::Coroutine Animate(float seconds);
};

}  // namespace hs
