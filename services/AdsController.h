#pragma once

#include <functional>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Ref.h"
#include "services/AdsMediation.h"
#include "services/ConsentManager.h"

namespace hs {

// The game's way to full-screen ads. It applies the remote ads switch and
// never shows an ad while the player is in, or entering, a networked room.
// One per World, kept across scene loads; a later copy destroys its object.
class AdsController : public engine::Behaviour {
public:
    static constexpr double StartDelaySeconds = 0.1;

    engine::Ref<ConsentManager> consentManager;
    engine::Ref<AdsMediation> adsMediation;

    static AdsController* Instance();

    // True when an interstitial is on its way and `completedMethod` runs when
    // it ends; false when none is shown, `completedMethod` having run.
    bool ShowInterstitialAd(std::function<void()> completedMethod);
    // One of the two actions runs, now or when the ad ends. With the remote
    // switch off the reward is granted at once.
    bool ShowRewardedInterstitialAd(std::function<void()> completeMethod,
                                    std::function<void()> closedWithoutRewardMethod);
    // An interstitial without completion after `seconds` of game time,
    // replacing one still waiting.
    void ShowInterstitialAdTimer(double seconds);

    static bool HasLiveNetworkRoom();
    static bool ShouldSuppressFullscreenAd(bool roomFlowRequiresSuppression, bool runnerExists, bool runnerIsShutdown,
                                           bool runnerIsInSession);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Coroutine StartRoutine();
    engine::Coroutine DelayedInterstitial(double seconds);

    engine::CoroutineHandle delayedInterstitial_;
};

}  // namespace hs
