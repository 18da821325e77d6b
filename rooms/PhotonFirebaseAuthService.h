#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/mobile/IdentityService.h"
#include "platform/net/AuthenticationValues.h"
#include "platform/tasks/Task.h"
#include "rooms/FirebaseBootstrap.h"

namespace hs {

// Signs the player in anonymously with the World's identity service and
// turns the identity token into the custom authentication values that the
// cloud checks. The three flows run one at a time, in arrival order; each
// outside wait has its own time-out. State is per World (the current one).
// Neither the token nor the values are ever logged.
class PhotonFirebaseAuthService {
public:
    static constexpr std::string_view FirebaseIdTokenField = "firebaseIdToken";
    static constexpr std::chrono::seconds FirebaseInitializationTimeout{30};
    static constexpr std::chrono::seconds FirebaseAuthenticationTimeout{30};
    static constexpr std::chrono::seconds FirebaseIdTokenTimeout{30};

    // Custom values carrying a fresh identity token when `forceRefresh`,
    // else possibly a cached one.
    static tasks::Task<net::AuthenticationValues> CreateAuthenticationValuesAsync(bool forceRefresh);
    // After the account was deleted: a new anonymous account, checked by
    // fetching its first token.
    static tasks::Task<void> ReinitializeAnonymousSessionAsync();
    // Signs in when nobody is and hands the user id to attribution.
    static tasks::Task<void> EnsureAppsFlyerCustomerUserIdAsync();

    // Fails with TimeoutException("<operation> timed out after <n> seconds.")
    // when `task` takes longer than `timeout` of real time; `task` keeps
    // running and is not observed.
    template <class T>
    static tasks::Task<T> WithTimeout(tasks::Task<T> task, std::chrono::seconds timeout, std::string_view operation);

private:
    // The shared start-up, bounded by its time-out named `operation`.
    static tasks::Task<FirebaseApp> StartUpAsync(std::string_view operation);
    static tasks::Task<mobile::IdentityUser> EnsureSignedInAsync(mobile::IdentityService* auth);
    static tasks::Task<mobile::IdentityUser> SignInAnonymouslyAsync(mobile::IdentityService* auth);
    static tasks::Task<mobile::SignInResult> GetOrCreateAnonymousSignInTask(mobile::IdentityService& auth);
    static tasks::Task<std::string> GetFirebaseIdTokenWithRecoveryAsync(mobile::IdentityService* auth,
                                                                        mobile::IdentityUser user, bool forceRefresh);
    static void ValidateTokens(const std::string& idToken);
    static void SetAppsFlyerCustomerUserId(const std::optional<mobile::IdentityUser>& user);
    static std::string TimeoutMessage(std::string_view operation, std::chrono::seconds timeout);
};

}  // namespace hs

#include "platform/tasks/WithTimeout.h"

template <class T>
hs::tasks::Task<T> hs::PhotonFirebaseAuthService::WithTimeout(tasks::Task<T> task, std::chrono::seconds timeout,
                                                              std::string_view operation) {
    return tasks::WithTimeoutMessage(std::move(task), timeout, TimeoutMessage(operation, timeout));
}
