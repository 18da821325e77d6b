/*
 * Starts Firebase in the background and sends game and ad events to it. Awake claims the World's
 * instance entry and launches StartAsync, which waits for the bootstrap and then stores the app in
 * the World's slot. That stored app is the switch which the event methods and IsReady test, so
 * callers need no component reference. Ad events also go on to AppsFlyer, whatever the state of
 * analytics.
 */
#include "services/FirebaseEvents.h"

#include <optional>

#include "foundation/AppsFlyerEvents.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/World.h"
#include "platform/mobile/AnalyticsService.h"
#include "platform/tasks/FireAndForget.h"
#include "rooms/FirebaseBootstrap.h"
#include "rooms/PhotonFirebaseAuthService.h"

namespace hs {
namespace {

// Kept in the World's slot and not in the component, so the static methods reach it and
// firebaseApp outlives the component that started it.
struct EventsState {
    engine::Ref<FirebaseEvents> instance;
    // Set once the platform start-up succeeded; absent for the rest of the
    // run after it failed.
    std::optional<FirebaseApp> firebaseApp;
};

EventsState& State() { return engine::World::Current().Slot<EventsState>(); }

// The analytics service, while analytics is on.
mobile::AnalyticsService* Analytics() {
    if (!State().firebaseApp) return nullptr;
    return mobile::AnalyticsService::Of(engine::World::Current());
}

}  // namespace

void FirebaseEvents::Awake() {
    EventsState& state = State();
    if (state.instance && state.instance.Get() != this) {
        engine::Destroy(gameObject());
        // Leaves before StartAsync, so a duplicate does not run the start-up again.
        return;
    }
    state.instance = this;
    engine::DontDestroyOnLoad(gameObject());
    tasks::FireAndForget(StartAsync(), "FirebaseEvents");
}

void FirebaseEvents::OnDestroy() {
    EventsState& state = State();
    // The comparison keeps a destroyed duplicate from clearing the entry of the component that is
    // still live.
    if (state.instance.Get() == this) state.instance.Reset();
}

tasks::Task<void> FirebaseEvents::StartAsync() {
    try {
        // No time-out here: analytics simply stays off until it has started.
        tasks::Task<FirebaseApp> startup = FirebaseBootstrap::EnsureInitializedAsync();
        FirebaseApp app = co_await startup;
        // Stored before the customer id step: events flow while that step is still running, and
        // analytics stays on if it throws.
        State().firebaseApp = app;
        tasks::Task<void> customerId = PhotonFirebaseAuthService::EnsureAppsFlyerCustomerUserIdAsync();
        co_await customerId;
    } catch (...) {
        // Ends both kinds of failure here. If the bootstrap threw, firebaseApp is still empty and
        // IsReady stays false.
        Log::Exception(std::current_exception());
    }
}

void FirebaseEvents::LogEvent(std::string_view eventName) {
    mobile::AnalyticsService* analytics = Analytics();
    if (!analytics) return;
    std::string name(eventName);
    analytics->LogEvent(name);
    Log::Info("Firebase event: " + name);
}

void FirebaseEvents::InterstitialShown() {
    LogEvent(InterstitialShownEvent);
    AppsFlyerEvents::AdShown("interstitial");
}

void FirebaseEvents::RewardedAdShown() {
    LogEvent(RewardedAdShownEvent);
    AppsFlyerEvents::AdShown("rewarded");
}

void FirebaseEvents::AdImpression(std::string_view networkName, std::string_view adUnitId, std::string_view adFormat,
                                  double revenue) {
    if (mobile::AnalyticsService* analytics = Analytics()) {
        using A = mobile::AnalyticsService;
        // Platform and currency are fixed texts, so the caller must pass revenue in US dollars. It
        // goes in as a number, unlike the other parameters, which are strings.
        analytics->LogEvent(std::string(A::EventAdImpression),
                            {
                                {std::string(A::ParameterAdPlatform), std::string("AppLovin")},
                                {std::string(A::ParameterAdSource), std::string(networkName)},
                                {std::string(A::ParameterAdUnitName), std::string(adUnitId)},
                                {std::string(A::ParameterAdFormat), std::string(adFormat)},
                                {std::string(A::ParameterCurrency), std::string("USD")},
                                {std::string(A::ParameterValue), revenue},
                            });
        Log::Info(Format("Firebase event: ad_impression ({0}, {1} USD)", adFormat, revenue));
    }
    AppsFlyerEvents::AdImpression(networkName, adUnitId, adFormat, revenue);
}

bool FirebaseEvents::IsReady() { return State().firebaseApp.has_value(); }

FirebaseEvents* FirebaseEvents::Instance() { return State().instance.Get(); }

}  // namespace hs
