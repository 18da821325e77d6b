#pragma once

#include <memory>
#include <string>

#include "platform/mobile/IdentityService.h"
#include "platform/tasks/Task.h"

namespace hs {

// The started identity platform: its project settings and its default
// authentication instance.
struct FirebaseApp {
    mobile::IdentityAppOptions Options;
    std::shared_ptr<mobile::IdentityService> Auth;
};

// What the start-up line names. The app sets them; the project settings
// themselves belong to the identity service.
struct FirebaseBootstrapSettings {
    std::string Platform = "Headless";
    std::string BundleId = "com.hideseek.game";
};

// Starts the World's identity service once and shares the start-up with
// every caller. A start-up that failed or was cancelled is run anew by the
// next caller; a successful one lasts for the World's run. State is per
// World (the current one). Everything runs on the main thread, so the
// start-up needs no lock.
class FirebaseBootstrap {
public:
    // The app (or a test) installs the identity service before the first
    // request; the World owns it from then on.
    static void Install(std::shared_ptr<mobile::IdentityService> service, FirebaseBootstrapSettings settings = {});

    static tasks::Task<FirebaseApp> EnsureInitializedAsync();
    // The start-up ran to completion.
    static bool IsInitialized();

private:
    static tasks::Task<FirebaseApp> RunInitialization(std::shared_ptr<mobile::IdentityService> service,
                                                      FirebaseBootstrapSettings settings);
};

}  // namespace hs
