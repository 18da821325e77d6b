/*
 * Decides whether a full-screen ad may be shown and passes permitted requests to AdsMediation.
 * Awake claims the World's single instance slot, and Start then waits briefly, settles consent and
 * initialises the mediation. A request passes the remote switch, then the room check, then the
 * mediation; where no ad starts, the caller's action runs at once so that the game can go on.
 */
#include "services/AdsController.h"

#include "foundation/AppsFlyerBootstrap.h"
#include "platform/core/Log.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "rooms/FusionRoomFlow.h"
#include "services/Show.h"

namespace hs {
namespace {

struct ControllerState {
    engine::Ref<AdsController> instance;
};

// The slot belongs to the current World, so separate Worlds do not share an instance.
ControllerState& State() { return engine::World::Current().Slot<ControllerState>(); }

void Run(const std::function<void()>& action) {
    if (action) action();
}

}  // namespace

AdsController* AdsController::Instance() { return State().instance.Get(); }

void AdsController::Awake() {
    engine::Application::SetTargetFrameRate(60);
    ControllerState& state = State();
    // The first live instance keeps the slot; a later one removes its whole object, not just this
    // component.
    if (state.instance && state.instance.Get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    state.instance = this;
    // A mediation assigned beforehand wins over one found on the same object.
    if (!adsMediation) adsMediation = gameObject()->GetComponent<AdsMediation>();
    engine::DontDestroyOnLoad(gameObject());
}

void AdsController::Start() {
    // A copy that lost the slot in Awake fails this test and starts no second consent flow.
    if (State().instance.Get() == this) StartCoroutine(StartRoutine());
}

void AdsController::OnDestroy() {
    ControllerState& state = State();
    // Destroying a surplus copy must leave the real instance registered.
    if (state.instance.Get() == this) state.instance.Reset();
}

engine::Coroutine AdsController::StartRoutine() {
    co_await engine::WaitForSeconds(StartDelaySeconds);
    if (!adsMediation) co_return;
    if (consentManager && consentManager->enabled()) {
        engine::Ref<AdsMediation> mediation = adsMediation;
        // Set before the screen is shown, so that an immediate answer still finds it. It holds a
        // Ref to the mediation instead of this controller, and checks it when consent is resolved.
        consentManager->consentResolvedCallback = [mediation] {
            if (mediation) mediation->Init();
        };
        consentManager->ShowSavedPrivacyConsentScreen();
        co_return;
    }
    Log::Warning("ConsentManager is unavailable; starting SDKs without granting privacy consent.");
    // Both services are told outright that there is no consent, rather than
    // left to their own defaults.
    ConsentManager::ApplyNoConsent();
    adsMediation->Init();
}

bool AdsController::HasLiveNetworkRoom() {
    FusionRoomFlow* flow = FusionRoomFlow::Instance();
    if (!flow) return false;
    net::NetworkRunner* runner = flow->Runner();
    // The null checks come first in each argument, so a missing runner counts as neither shut down
    // nor in session.
    return ShouldSuppressFullscreenAd(flow->ShouldSuppressFullscreenAds(), runner != nullptr,
                                      runner && runner->IsShutdown(), runner && runner->IsInSession());
}

bool AdsController::ShouldSuppressFullscreenAd(bool roomFlowRequiresSuppression, bool runnerExists,
                                               bool runnerIsShutdown, bool runnerIsInSession) {
    // The room flow's wish is enough by itself. Otherwise the runner must be both running and in
    // session: one that is shut down does not block ads even if it still reports a session.
    return roomFlowRequiresSuppression || (runnerExists && !runnerIsShutdown && runnerIsInSession);
}

bool AdsController::ShowInterstitialAd(std::function<void()> completedMethod) {
    if (!Show::Values().Show_Ads) {
        Run(completedMethod);
        return false;
    }
    if (HasLiveNetworkRoom()) {
        Log::Warning(
            "[Ads] Suppressed an interstitial because a Fusion room is active. Fullscreen ads must run before "
            "joining or after leaving the room.");
        Run(completedMethod);
        return false;
    }
    if (adsMediation) {
        Log::Info("+++++++++ show ads +++++++++");
        // Passes a copy of the action, so it is still here to run below if the mediation refuses.
        if (adsMediation->ShowInterstital(completedMethod)) return true;
    }
    Run(completedMethod);
    return false;
}

bool AdsController::ShowRewardedInterstitialAd(std::function<void()> completeMethod,
                                               std::function<void()> closedWithoutRewardMethod) {
    Log::Info("+++++++++ Rewarded ads +++++++++");
    if (!Show::Values().Show_Ads) {
        Run(completeMethod);
        return true;
    }
    if (HasLiveNetworkRoom()) {
        Log::Warning("[Ads] Suppressed a rewarded fullscreen ad because a Fusion room is active.");
        Run(closedWithoutRewardMethod);
        return false;
    }
    // A refusal from the mediation has run neither action, so the without-reward one runs below,
    // once.
    if (adsMediation && adsMediation->ShowRewardAd(completeMethod, "", closedWithoutRewardMethod)) return true;
    Run(closedWithoutRewardMethod);
    return false;
}

void AdsController::ShowInterstitialAdTimer(double seconds) {
    if (delayedInterstitial_.IsRunning()) StopCoroutine(delayedInterstitial_);
    delayedInterstitial_ = StartCoroutine(DelayedInterstitial(seconds));
}

engine::Coroutine AdsController::DelayedInterstitial(double seconds) {
    co_await engine::WaitForSeconds(seconds);
    // The switch and the room are checked when the wait ends, so a room joined meanwhile still
    // suppresses the ad.
    ShowInterstitialAd(nullptr);
}

}  // namespace hs
