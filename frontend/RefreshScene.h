#pragma once

#include <string_view>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Coroutine.h"

namespace hs {

// The "Refresh" scene's only behaviour, between an account's deletion and a
// fresh main menu: when the deletion asked for it, it renews the anonymous
// identity (retrying every second, without limit), then opens the menu.
class RefreshScene : public engine::Behaviour {
public:
    static constexpr std::string_view MainMenuSceneName = "MainMenu";
    static constexpr float ReinitializeRetryDelaySeconds = 1;

protected:
    void Start() override;

private:
    engine::Coroutine RefreshRoutine();
};

}  // namespace hs
