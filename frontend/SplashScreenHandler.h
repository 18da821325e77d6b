#pragma once

#include <optional>

#include "frontend/MainMenuNetwork.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Slider.h"

namespace hs {

// The main menu's cover while the network gets ready for the menu (sign-in
// and the session lobby). Its bar creeps towards a cap while it waits, fills
// quickly once ready or out of time, and then the cover hides itself. It
// loads nothing and blocks nothing: the menu is already beneath it.
class SplashScreenHandler : public engine::Behaviour {
public:
    engine::Ref<ui::Slider> slider;
    float waitingProgressCap = 0.85f;
    float waitingFillSpeed = 0.45f;
    float completeFillSpeed = 4.0f;
    float retryDelay = 1.0f;
    float startupTimeoutSeconds = 20.0f;
    // Where readiness is asked (none: the World's room flow facade).
    IMainMenuNetwork* mainMenuNetwork = nullptr;

    // The values the routine uses, as it clamps them.
    struct Timing {
        float cap;
        float waitingSpeed;
        float completeSpeed;
        float retryDelay;
        float timeout;
    };
    Timing ClampedTiming() const;

    float progress() const { return progress_; }
    bool IsRunning() const { return initializationRoutine.IsRunning(); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Coroutine InitializationRoutine();
    // One frame's step towards the target; the bar shows the progress.
    void MoveProgressTowards(float target, float speed);
    IMainMenuNetwork& Network() const;

    engine::CoroutineHandle initializationRoutine;
    engine::Ref<engine::Behaviour> roomFlow;
    float progress_ = 0;
};

}  // namespace hs
