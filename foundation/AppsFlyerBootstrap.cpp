/*
 * Brings the attribution service up in steps and keeps the progress in a per-World slot. Configure
 * stores the key, Initialize checks it and sets up the SDK, and one of the two public start calls
 * then starts it. Both start calls ask CanStart, which needs a completed Initialize; made too
 * early, they do nothing and are not remembered. A customer user id, by contrast, is kept whenever
 * it arrives and handed over once the service is up.
 */
#include "foundation/AppsFlyerBootstrap.h"

#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/World.h"
#include "platform/mobile/AttributionService.h"

namespace hs {
namespace {

#ifdef HS_DEVELOPMENT_BUILD
constexpr bool kDevelopmentBuild = true;
#else
constexpr bool kDevelopmentBuild = false;
#endif

// Both flags only ever go from false to true, so initialisation and start each happen at most once
// per World.
struct BootstrapState {
    AppsFlyerSettings settings;
    bool initialized = false;
    std::string customerUserId;
    bool isStarted = false;
};

BootstrapState& State() { return engine::World::Current().Slot<BootstrapState>(); }

// Written out because std::isalnum depends on the C locale and is undefined for negative char
// values.
bool IsAsciiLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    return value ? value : "";
}

}  // namespace

AppsFlyerSettings AppsFlyerSettings::FromEnvironment() {
    return {Environment("HS_ATTRIBUTION_DEV_KEY"), Environment("HS_ATTRIBUTION_APP_ID")};
}

void AppsFlyerBootstrap::Configure(AppsFlyerSettings settings) { State().settings = std::move(settings); }

const AppsFlyerSettings& AppsFlyerBootstrap::Settings() { return State().settings; }

bool AppsFlyerBootstrap::IsValidDevKey(std::string_view devKey) {
    if (devKey.size() != 22) return false;
    for (char c : devKey)
        if (!IsAsciiLetterOrDigit(c)) return false;
    return true;
}

void AppsFlyerBootstrap::Initialize() {
    BootstrapState& state = State();
    // The flag is set only after the checks below pass, so a call that stopped for want of a
    // service or a valid key can be repeated after Configure.
    if (state.initialized) return;
    mobile::AttributionService* service = mobile::AttributionService::Of(engine::World::Current());
    if (!service) return;
    // A service given a wrong key drops everything without telling anyone.
    // The key itself stays out of the log.
    if (!IsValidDevKey(state.settings.DevKey)) {
        Log::Warning("AppsFlyer developer key is not configured; attribution stays off.");
        return;
    }
    service->SetIsDebug(kDevelopmentBuild);
    service->InitSdk(state.settings.DevKey, state.settings.AppId);
    state.initialized = true;
    // An id set before this point was only stored, since Service() was still null.
    if (!state.customerUserId.empty()) service->SetCustomerUserId(state.customerUserId);
}

void AppsFlyerBootstrap::SetCustomerUserId(std::string_view userId) {
    if (Text::IsNullOrWhiteSpace(userId)) return;
    BootstrapState& state = State();
    // Stored before the service is looked up, so that Initialize can deliver it later; " 42 " is
    // kept as "42".
    state.customerUserId = Text::Trim(userId);
    if (mobile::AttributionService* service = Service()) service->SetCustomerUserId(state.customerUserId);
}

void AppsFlyerBootstrap::StartForAtt(bool /*waitForAuthorization*/) {
    if (!CanStart()) return;
    Start();
}

void AppsFlyerBootstrap::StartAfterPrivacyConsent(bool hasConsent) {
    // After a start, a call with a different answer changes nothing: consent is sent only on the
    // way to the first start.
    if (!CanStart()) return;
    mobile::AttributionConsent consent;
    consent.HasConsentForDataUsage = hasConsent;
    consent.HasConsentForAdsPersonalization = hasConsent;
    consent.HasConsentForAdStorage = hasConsent;
    // Consent goes in before StartSdk, so the SDK has it when it starts.
    Service()->SetConsentData(consent);
    Start();
}

// Uses Service() without a null check, so callers must ask CanStart first.
void AppsFlyerBootstrap::Start() {
    Service()->StartSdk();
    State().isStarted = true;
    Log::Info("AppsFlyer SDK started after privacy authorization was handled.");
}

bool AppsFlyerBootstrap::CanStart() { return Service() != nullptr && !State().isStarted; }

bool AppsFlyerBootstrap::IsStarted() { return State().isStarted; }

bool AppsFlyerBootstrap::IsInitialized() { return State().initialized; }

const std::string& AppsFlyerBootstrap::CustomerUserId() { return State().customerUserId; }

mobile::AttributionService* AppsFlyerBootstrap::Service() {
    if (!State().initialized) return nullptr;
    return mobile::AttributionService::Of(engine::World::Current());
}

}  // namespace hs
