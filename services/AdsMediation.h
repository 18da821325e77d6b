#pragma once

#include <functional>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/SceneEvent.h"
#include "platform/mobile/AdsMediationService.h"

namespace hs {

// The ad unit ids of the two placements: build settings of the ad account,
// never in the source.
struct AdsMediationSettings {
    std::string interstitialUnitID;
    std::string rewardedUnitID;
    // From HS_AD_INTERSTITIAL_UNIT and HS_AD_REWARDED_UNIT; unset ones stay empty.
    static AdsMediationSettings FromEnvironment();
};

// Talks to the World's ad mediation service: starts it once, keeps one ad
// of each placement loaded (retrying failed loads with a growing delay),
// shows them and runs each request's action exactly once when the ad ends.
class AdsMediation : public engine::Behaviour, public mobile::IAdsMediationListener {
public:
    static constexpr double MinRetryDelay = 5.0;
    static constexpr double MaxRetryDelay = 60.0;
    static constexpr double RewardFinaliseSeconds = 0.1;

    std::string interstitialUnitID;
    std::string rewardedUnitID;

    static void Configure(AdsMediationSettings settings);
    // min(5 * 2^attempt, 60) seconds; any attempt count is safe.
    static double RetryDelaySeconds(int attempt);
    // Raised whenever an interstitial is displayed.
    static engine::SceneEvent<>& OnInterstitial();

    void Init();
    bool ShowInterstital(std::function<void()> completedTrigger);
    bool ShowRewardAd(std::function<void()> eventTrigger, std::string placement,
                      std::function<void()> closedWithoutRewardTrigger);
    void LoadInterstitialAds();
    void LoadRewardedAd();
    void ClearRewardedCallbacks();

    bool init = false;
    bool initializing = false;
    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;
    bool rewardedAdCompleted = false;
    bool fullscreenAdShowing = false;

    // Service callbacks.
    void OnSdkInitialized() override;
    void OnAdLoaded(mobile::AdPlacement placement, const mobile::AdInfo& info) override;
    void OnAdLoadFailed(mobile::AdPlacement placement, const std::string& adUnitId,
                        const mobile::AdError& error) override;
    void OnAdDisplayed(mobile::AdPlacement placement, const mobile::AdInfo& info) override;
    void OnAdDisplayFailed(mobile::AdPlacement placement, const mobile::AdInfo& info,
                           const mobile::AdError& error) override;
    void OnAdHidden(mobile::AdPlacement placement, const mobile::AdInfo& info) override;
    void OnAdRevenuePaid(mobile::AdPlacement placement, const mobile::AdInfo& info) override;
    void OnAdReceivedReward(const mobile::AdInfo& info) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    mobile::AdsMediationService* Service() const;
    engine::Coroutine RetryLoad(mobile::AdPlacement placement);
    engine::Coroutine FinaliseRewarded();
    void RunInterstitialCompletion();

    std::function<void()> interstitialCompletedTrigger;
    std::function<void()> eventTrigger;
    std::function<void()> rewardedClosedWithoutRewardTrigger;
};

}  // namespace hs
