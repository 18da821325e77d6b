#pragma once

#include <string>
#include <string_view>

namespace hs::mobile {
class AttributionService;
}

namespace hs {

// The attribution account's build settings. They come from the app's
// configuration; the source holds none.
struct AppsFlyerSettings {
    // 22 letters and digits; with anything else attribution stays off.
    std::string DevKey;
    // The store application number.
    std::string AppId;

    // From HS_ATTRIBUTION_DEV_KEY and HS_ATTRIBUTION_APP_ID; unset ones
    // stay empty.
    static AppsFlyerSettings FromEnvironment();
};

// Initialises the World's attribution service, hands it the player's
// customer user id and starts it once privacy consent is resolved. State is
// per World (the current one).
//
// There is no engine start-up hook: the World's owner (the app or the scene
// builder) calls Configure and Initialize before it loads the first scene.
class AppsFlyerBootstrap {
public:
    // Not used on the phone platform.
    static constexpr int AttWaitTimeoutSeconds = 60;

    static void Configure(AppsFlyerSettings settings);
    static const AppsFlyerSettings& Settings();

    // Once: debug mode exactly in development builds, the service's
    // initialisation, then a customer user id that was set earlier.
    static void Initialize();
    // Blank ids are ignored; a later id replaces an earlier one.
    static void SetCustomerUserId(std::string_view userId);
    // Start without consent data (no consent manager). The argument is not
    // used on the phone platform.
    static void StartForAtt(bool waitForAuthorization);
    // Start with every consent equal to `hasConsent`.
    static void StartAfterPrivacyConsent(bool hasConsent);

    static bool CanStart();
    static bool IsStarted();
    static bool IsInitialized();
    static const std::string& CustomerUserId();

    // The service once initialised, else null.
    static mobile::AttributionService* Service();

    static bool IsValidDevKey(std::string_view devKey);

private:
    static void Start();
};

}  // namespace hs
