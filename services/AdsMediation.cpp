/*
 * Drives the ad service through loading, showing and finishing ads, and holds the caller's actions
 * while an ad is up. Init leads to OnSdkInitialized, which requests the first ad of each
 * placement; later loads follow a failed load, the end of an ad or a failed show. One flag,
 * fullscreenAdShowing, covers both placements, so a second ad cannot start over the first. Unit
 * ids and the interstitial event are kept per World, outside the component.
 */
#include "services/AdsMediation.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/World.h"
#include "services/FirebaseEvents.h"
#include "services/Show.h"

namespace hs {
namespace {

struct MediationState {
    AdsMediationSettings settings;
    engine::SceneEvent<> onInterstitial;
};

MediationState& State() { return engine::World::Current().Slot<MediationState>(); }

void Run(std::function<void()> action) {
    if (action) action();
}

}  // namespace

AdsMediationSettings AdsMediationSettings::FromEnvironment() {
    const char* interstitial = std::getenv("HS_AD_INTERSTITIAL_UNIT");
    const char* rewarded = std::getenv("HS_AD_REWARDED_UNIT");
    // An unset variable gives a null pointer, which must not be used to construct a std::string.
    return {interstitial ? interstitial : "", rewarded ? rewarded : ""};
}

// Call this before the component awakes: Awake copies the ids, and later changes do not reach a
// component that has done so.
void AdsMediation::Configure(AdsMediationSettings settings) { State().settings = std::move(settings); }

engine::SceneEvent<>& AdsMediation::OnInterstitial() { return State().onInterstitial; }

double AdsMediation::RetryDelaySeconds(int attempt) {
    // Capped before shifting: 5 * 2^4 already passes the maximum.
    int shift = std::clamp(attempt, 0, 4);
    // Attempts 0 to 3 give 5, 10, 20 and 40 seconds; attempt 4 gives 80, cut to 60. Negative
    // attempts count as 0.
    return std::min(MinRetryDelay * static_cast<double>(1 << shift), MaxRetryDelay);
}

mobile::AdsMediationService* AdsMediation::Service() const { return mobile::AdsMediationService::Of(world()); }

void AdsMediation::Awake() {
    const AdsMediationSettings& settings = State().settings;
    // Ids already set on the component take precedence over the World's settings.
    if (interstitialUnitID.empty()) interstitialUnitID = settings.interstitialUnitID;
    if (rewardedUnitID.empty()) rewardedUnitID = settings.rewardedUnitID;
    if (auto* service = Service()) service->SetListener(this);
}

void AdsMediation::OnDestroy() {
    // The service holds a plain pointer to this listener, which must not be called after
    // destruction.
    if (auto* service = Service()) service->SetListener(nullptr);
}

void AdsMediation::Init() {
    // Covers the time between the request and the service's answer as well, so repeated calls do
    // not initialise it twice.
    if (init || initializing) return;
    initializing = true;
    Log::Info("Init APPLOVIN !");
    if (auto* service = Service()) service->Initialize();
}

void AdsMediation::OnSdkInitialized() {
    init = true;
    initializing = false;
    Log::Info("++ Sdk Initialized successfully! ++");
    LoadInterstitialAds();
    LoadRewardedAd();
}

void AdsMediation::LoadInterstitialAds() {
    if (auto* service = Service()) service->Load(mobile::AdPlacement::Interstitial, interstitialUnitID);
}

void AdsMediation::LoadRewardedAd() {
    if (auto* service = Service()) service->Load(mobile::AdPlacement::Rewarded, rewardedUnitID);
}

// False means the action was not kept and will not run from here; the caller has to run it. True
// means it runs when the ad closes or fails to display.
bool AdsMediation::ShowInterstital(std::function<void()> completedTrigger) {
    auto* service = Service();
    if (!service || !init || fullscreenAdShowing ||
        !service->IsReady(mobile::AdPlacement::Interstitial, interstitialUnitID))
        return false;
    // The action and the flag are set before Show, so a callback arriving during that call finds
    // them in place.
    interstitialCompletedTrigger = std::move(completedTrigger);
    fullscreenAdShowing = true;
    try {
        service->Show(mobile::AdPlacement::Interstitial, interstitialUnitID);
    } catch (...) {
        Log::Exception(std::current_exception(), "Interstitial show");
        fullscreenAdShowing = false;
        // Dropped because the caller gets false and runs its own copy; keeping it could run the
        // action twice.
        interstitialCompletedTrigger = nullptr;
        LoadInterstitialAds();
        return false;
    }
    return true;
}

bool AdsMediation::ShowRewardAd(std::function<void()> trigger, std::string,
                                std::function<void()> closedWithoutRewardTrigger) {
    auto* service = Service();
    if (!service || rewardedUnitID.empty() || !init || fullscreenAdShowing) return false;
    if (!service->IsReady(mobile::AdPlacement::Rewarded, rewardedUnitID)) {
        // Asks for an ad now, so that a later request may find one ready.
        LoadRewardedAd();
        return false;
    }
    eventTrigger = std::move(trigger);
    rewardedClosedWithoutRewardTrigger = std::move(closedWithoutRewardTrigger);
    // Clears any earlier result, so an old reward cannot count for this ad.
    rewardedAdCompleted = false;
    fullscreenAdShowing = true;
    try {
        service->Show(mobile::AdPlacement::Rewarded, rewardedUnitID);
    } catch (...) {
        // As a failed display: the caller's without-reward action runs once
        // (it gets false back), and a new ad is loaded.
        Log::Exception(std::current_exception(), "Rewarded show");
        fullscreenAdShowing = false;
        ClearRewardedCallbacks();
        LoadRewardedAd();
        return false;
    }
    return true;
}

// Forgets both actions without running them. Callers that still need one must move it out first.
void AdsMediation::ClearRewardedCallbacks() {
    eventTrigger = nullptr;
    rewardedClosedWithoutRewardTrigger = nullptr;
    rewardedAdCompleted = false;
}

// A successful load resets that placement's count, so its next failure waits 5 seconds again.
void AdsMediation::OnAdLoaded(mobile::AdPlacement placement, const mobile::AdInfo&) {
    (placement == mobile::AdPlacement::Interstitial ? interstitialRetryAttempt : rewardedRetryAttempt) = 0;
}

void AdsMediation::OnAdLoadFailed(mobile::AdPlacement placement, const std::string&, const mobile::AdError&) {
    StartCoroutine(RetryLoad(placement));
}

engine::Coroutine AdsMediation::RetryLoad(mobile::AdPlacement placement) {
    int& attempt = placement == mobile::AdPlacement::Interstitial ? interstitialRetryAttempt : rewardedRetryAttempt;
    // The delay is taken before the count goes up: the first failure waits 5 seconds and leaves
    // the count at 1, the second waits 10.
    double delay = RetryDelaySeconds(attempt);
    // Stops counting at a million, which keeps the int from overflowing; the delay reached its
    // maximum long before.
    if (attempt < 1000000) ++attempt;
    // Real time, so retries go on while game time is paused.
    co_await engine::WaitForSecondsRealtime(delay);
    if (placement == mobile::AdPlacement::Interstitial)
        LoadInterstitialAds();
    else
        LoadRewardedAd();
}

void AdsMediation::OnAdDisplayed(mobile::AdPlacement placement, const mobile::AdInfo&) {
    fullscreenAdShowing = true;
    if (placement == mobile::AdPlacement::Interstitial) {
        Log::Info(Format("+++++++++++++++++++ Timer Reset {0} +++++++++++++++++++", Show::Values().Show_Ads));
        FirebaseEvents::InterstitialShown();
        OnInterstitial().Invoke();
    } else {
        FirebaseEvents::RewardedAdShown();
    }
}

// The action is moved out and run last, when the flag is clear and a new load is requested. It can
// therefore ask for another ad without its new action being wiped here.
void AdsMediation::RunInterstitialCompletion() {
    fullscreenAdShowing = false;
    std::function<void()> completion = std::exchange(interstitialCompletedTrigger, nullptr);
    LoadInterstitialAds();
    Run(std::move(completion));
}

void AdsMediation::OnAdDisplayFailed(mobile::AdPlacement placement, const mobile::AdInfo&, const mobile::AdError&) {
    if (placement == mobile::AdPlacement::Interstitial) {
        // A failed display completes just like a closed ad, so the waiting caller is not left
        // hanging.
        RunInterstitialCompletion();
        return;
    }
    // Taken out before ClearRewardedCallbacks, which would otherwise discard it.
    std::function<void()> without = std::exchange(rewardedClosedWithoutRewardTrigger, nullptr);
    fullscreenAdShowing = false;
    ClearRewardedCallbacks();
    LoadRewardedAd();
    Run(std::move(without));
}

void AdsMediation::OnAdHidden(mobile::AdPlacement placement, const mobile::AdInfo&) {
    if (placement == mobile::AdPlacement::Interstitial) {
        RunInterstitialCompletion();
        return;
    }
    Log::Info("Timer Reset After Rewarded Ads");
    StartCoroutine(FinaliseRewarded());
}

engine::Coroutine AdsMediation::FinaliseRewarded() {
    // The result is read after this wait, so a reward reported up to 0.1 seconds after the ad is
    // hidden still counts. The showing flag stays set meanwhile, so no new ad can replace the
    // stored actions.
    co_await engine::WaitForSecondsRealtime(RewardFinaliseSeconds);
    bool rewarded = rewardedAdCompleted;
    std::function<void()> reward = std::exchange(eventTrigger, nullptr);
    std::function<void()> without = std::exchange(rewardedClosedWithoutRewardTrigger, nullptr);
    fullscreenAdShowing = false;
    ClearRewardedCallbacks();
    LoadRewardedAd();
    // Exactly one of the two is run; the other is dropped with this coroutine.
    Run(rewarded ? std::move(reward) : std::move(without));
}

void AdsMediation::OnAdReceivedReward(const mobile::AdInfo&) {
    Log::Info("Timer Reset After Rewarded Ads");
    // Just records the reward; the action waits for FinaliseRewarded, after the ad is hidden.
    rewardedAdCompleted = true;
}

void AdsMediation::OnAdRevenuePaid(mobile::AdPlacement, const mobile::AdInfo& info) {
    FirebaseEvents::AdImpression(info.NetworkName, info.AdUnitIdentifier, info.AdFormat, info.Revenue);
}

}  // namespace hs
