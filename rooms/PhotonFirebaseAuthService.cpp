/*
 * Takes a peer from no identity to credentials for the cloud: start-up, an existing or new
 * anonymous account, its identity token, then the values that carry the token. The three public
 * flows first take the gate in the World's shared state and hold it to their end, so the private
 * helpers rely on it and must not take it themselves. A sign-in in flight is kept in that same
 * state for later attempts to join. Failures leave a flow as exceptions, except that a token
 * refused while building the values is first retried with a new account.
 */
#include "rooms/PhotonFirebaseAuthService.h"

#include "foundation/AppsFlyerBootstrap.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/engine/World.h"
#include "platform/tasks/AsyncGate.h"
#include "rooms/FirebaseBootstrap.h"

namespace hs {
namespace {

struct AuthState {
    tasks::AsyncGate AuthenticationGate;
    // The anonymous sign-in in flight, shared by every caller; it outlives
    // a time-out until it ends, so the next attempt joins it.
    tasks::Task<mobile::SignInResult> anonymousSignInTask;
};

// Reached anew after each wait: a flow resumes in its own World, which
// holds the state for as long as anything of it can still run.
AuthState& State() { return engine::World::Current().Slot<AuthState>(); }

}  // namespace

// With "Firebase ID token" and 30 seconds this gives "Firebase ID token timed out after 30
// seconds."; F0 prints the count without decimals.
std::string PhotonFirebaseAuthService::TimeoutMessage(std::string_view operation, std::chrono::seconds timeout) {
    return std::string(operation) + " timed out after " + Format("{0:F0}", static_cast<double>(timeout.count())) +
           " seconds.";
}

tasks::Task<FirebaseApp> PhotonFirebaseAuthService::StartUpAsync(std::string_view operation) {
    return WithTimeout(FirebaseBootstrap::EnsureInitializedAsync(), FirebaseInitializationTimeout, operation);
}

tasks::Task<net::AuthenticationValues> PhotonFirebaseAuthService::CreateAuthenticationValuesAsync(bool forceRefresh) {
    tasks::Task<tasks::AsyncGate::Releaser> entry = State().AuthenticationGate.WaitAsync();
    // Held in the coroutine frame until the flow returns or throws, so no other flow can sign out
    // or replace the account between the steps below.
    tasks::AsyncGate::Releaser turn = co_await entry;

    tasks::Task<FirebaseApp> startup = StartUpAsync("Firebase initialization");
    FirebaseApp app = co_await startup;
    // Borrowed from app, which must stay in the frame for as long as this pointer is used.
    mobile::IdentityService* auth = app.Auth.get();

    tasks::Task<mobile::IdentityUser> signedIn = EnsureSignedInAsync(auth);
    mobile::IdentityUser user = co_await signedIn;
    tasks::Task<std::string> token = GetFirebaseIdTokenWithRecoveryAsync(auth, user, forceRefresh);
    std::string idToken = co_await token;

    // The token recovery may have replaced the account, so the current user is asked for again;
    // the one fetched above could be signed out by now.
    SetAppsFlyerCustomerUserId(auth->CurrentUser());
    ValidateTokens(idToken);

    net::AuthenticationValues values;
    values.AuthType = net::CustomAuthenticationType::Custom;
    values.SetAuthPostData({{std::string(FirebaseIdTokenField), std::move(idToken)}});
    co_return values;
}

tasks::Task<void> PhotonFirebaseAuthService::ReinitializeAnonymousSessionAsync() {
    tasks::Task<tasks::AsyncGate::Releaser> entry = State().AuthenticationGate.WaitAsync();
    tasks::AsyncGate::Releaser turn = co_await entry;

    tasks::Task<FirebaseApp> startup = StartUpAsync("Firebase initialization");
    FirebaseApp app = co_await startup;
    mobile::IdentityService* auth = app.Auth.get();

    auth->SignOut();
    // Without this, an earlier sign-in that is still running would be joined instead of a new one
    // being started for the new account.
    State().anonymousSignInTask = {};
    tasks::Task<mobile::IdentityUser> signIn = SignInAnonymouslyAsync(auth);
    mobile::IdentityUser user = co_await signIn;
    SetAppsFlyerCustomerUserId(user);

    tasks::Task<std::string> token =
        WithTimeout(user.TokenAsync(true), FirebaseIdTokenTimeout, "Firebase ID token after account reset");
    std::string idToken = co_await token;
    ValidateTokens(idToken);
}

tasks::Task<void> PhotonFirebaseAuthService::EnsureAppsFlyerCustomerUserIdAsync() {
    tasks::Task<tasks::AsyncGate::Releaser> entry = State().AuthenticationGate.WaitAsync();
    tasks::AsyncGate::Releaser turn = co_await entry;

    tasks::Task<FirebaseApp> startup = StartUpAsync("Firebase initialization for AppsFlyer customer ID");
    FirebaseApp app = co_await startup;

    tasks::Task<mobile::IdentityUser> signedIn = EnsureSignedInAsync(app.Auth.get());
    mobile::IdentityUser user = co_await signedIn;
    SetAppsFlyerCustomerUserId(user);
}

// Someone already signed in is kept, so the account stays the same from call to call; an anonymous
// sign-in runs only when there is no current user.
tasks::Task<mobile::IdentityUser> PhotonFirebaseAuthService::EnsureSignedInAsync(mobile::IdentityService* auth) {
    if (std::optional<mobile::IdentityUser> current = auth->CurrentUser()) co_return *current;
    tasks::Task<mobile::IdentityUser> signIn = SignInAnonymouslyAsync(auth);
    mobile::IdentityUser user = co_await signIn;
    co_return user;
}

// The time-out bounds this caller's wait, not the sign-in. If a sign-in takes 40 seconds, this
// caller fails at 30, and another that arrives at 35 joins the same one and has its result 5
// seconds later.
tasks::Task<mobile::IdentityUser> PhotonFirebaseAuthService::SignInAnonymouslyAsync(mobile::IdentityService* auth) {
    tasks::Task<mobile::SignInResult> signIn = GetOrCreateAnonymousSignInTask(*auth);
    tasks::Task<mobile::SignInResult> bounded =
        WithTimeout(signIn, FirebaseAuthenticationTimeout, "Firebase anonymous sign-in");
    std::optional<mobile::SignInResult> result;
    std::exception_ptr failure;
    try {
        result = co_await bounded;
    } catch (...) {
        // Kept for later, so that the clean-up below runs after success and failure alike.
        failure = std::current_exception();
    }
    // A sign-in still running after a time-out stays shared.
    AuthState& state = State();
    // A finished sign-in, a failed one included, is forgotten so that the next attempt starts its
    // own.
    if (state.anonymousSignInTask.IsValid() && state.anonymousSignInTask.IsCompleted()) state.anonymousSignInTask = {};
    if (failure) std::rethrow_exception(failure);

    // The result is set here, since any failure was rethrown above. When it names no user, the
    // service's current one is tried before giving up.
    if (result->User) co_return *result->User;
    if (std::optional<mobile::IdentityUser> current = auth->CurrentUser()) co_return *current;
    throw InvalidOperationException("Firebase anonymous authentication returned no user.");
}

tasks::Task<mobile::SignInResult> PhotonFirebaseAuthService::GetOrCreateAnonymousSignInTask(
    mobile::IdentityService& auth) {
    AuthState& state = State();
    // Only a sign-in still running is shared; an empty or finished one is replaced, so an old
    // result is not handed out again.
    if (!state.anonymousSignInTask.IsValid() || state.anonymousSignInTask.IsCompleted())
        state.anonymousSignInTask = auth.SignInAnonymouslyAsync();
    return state.anonymousSignInTask;
}

tasks::Task<std::string> PhotonFirebaseAuthService::GetFirebaseIdTokenWithRecoveryAsync(mobile::IdentityService* auth,
                                                                                       mobile::IdentityUser user,
                                                                                       bool forceRefresh) {
    try {
        tasks::Task<std::string> token =
            WithTimeout(user.TokenAsync(forceRefresh), FirebaseIdTokenTimeout, "Firebase ID token");
        std::string idToken = co_await token;
        co_return idToken;
    } catch (const mobile::IdentityServiceException&) {
        // Only the service's own refusal replaces the account; a time-out
        // or any other failure goes to the caller as it is. (No co_await
        // inside a handler, so the recovery follows it.)
    }

    // One recovery per call: a new anonymous account and its fresh token.
    auth->SignOut();
    // The refused account must not come back through a sign-in begun before the sign-out.
    State().anonymousSignInTask = {};
    tasks::Task<mobile::IdentityUser> signIn = SignInAnonymouslyAsync(auth);
    mobile::IdentityUser fresh = co_await signIn;
    // No handler surrounds this request, so a second refusal goes to the caller instead of
    // starting another recovery.
    tasks::Task<std::string> token =
        WithTimeout(fresh.TokenAsync(true), FirebaseIdTokenTimeout, "Firebase ID token after session recovery");
    std::string idToken = co_await token;
    co_return idToken;
}

void PhotonFirebaseAuthService::ValidateTokens(const std::string& idToken) {
    if (Text::IsNullOrWhiteSpace(idToken)) throw InvalidOperationException("Firebase returned an empty ID token.");
}

// No user or a blank id is skipped without an error, and the attribution id stays as it was.
void PhotonFirebaseAuthService::SetAppsFlyerCustomerUserId(const std::optional<mobile::IdentityUser>& user) {
    if (user && !Text::IsNullOrWhiteSpace(user->UserId())) AppsFlyerBootstrap::SetCustomerUserId(user->UserId());
}

}  // namespace hs
