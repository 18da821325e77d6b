/*
 * Simulates an anonymous sign-in service with a map of accounts and one current user id. Each
 * asynchronous operation first asks Next how to behave, which also counts the call, and only then
 * touches the accounts. The tasks it answers itself are already finished when returned, except
 * those told never to answer. Sign-in creates the account that the token and deletion calls later
 * look up by user id.
 */
#include "platform/mobile/IdentityServiceHeadless.h"

#include <array>
#include <string_view>

#include "platform/core/SecureRandom.h"
#include "platform/tasks/TaskCompletionSource.h"

namespace hs::mobile {
namespace {

constexpr std::string_view kUserIdAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// A cached token this close to its expiry is renewed.
constexpr std::int64_t kRenewMarginSeconds = 300;

// Failures travel inside the returned task as IdentityServiceException, rather than being thrown
// at the caller.
template <typename T>
tasks::Task<T> Refused(const std::string& message) {
    return tasks::FromException<T>(std::make_exception_ptr(IdentityServiceException(message)));
}

}  // namespace

std::string ToString(DependencyStatus status) {
    static constexpr std::array<std::string_view, 8> names{
        "Available",           "UnavailableDisabled",       "UnavailableInvalid",  "UnavailableMissing",
        "UnavailablePermission", "UnavailableUpdateRequired", "UnavailableUpdating", "UnavailableOther"};
    auto index = static_cast<std::size_t>(status);
    // A number outside the enum is printed as digits instead of reading past the table, whose
    // order must follow the enum.
    return index < names.size() ? std::string(names[index]) : std::to_string(index);
}

tasks::Task<std::string> IdentityUser::TokenAsync(bool forceRefresh) const {
    return service_->GetTokenAsync(userId_, forceRefresh);
}

tasks::Task<void> IdentityUser::DeleteAsync() const { return service_->DeleteUserAsync(userId_); }

IdentityServiceHeadless::IdentityServiceHeadless(const Clock& clock, IdentitySettings settings,
                                                 IdentityAppOptions options)
    : clock_(clock),
      settings_(std::move(settings)),
      options_(std::move(options)),
      signer_(std::make_shared<IdentityTokenSigner>(settings_.SigningKey)) {}

IdentityServiceHeadless::~IdentityServiceHeadless() = default;

void IdentityServiceHeadless::SetBehaviour(IdentityOperation operation, IdentityBehaviour behaviour, int times) {
    behaviour_[static_cast<int>(operation)] = behaviour;
    behaviourLeft_[static_cast<int>(operation)] = times;
}

IdentityBehaviour IdentityServiceHeadless::Next(IdentityOperation operation) {
    int i = static_cast<int>(operation);
    ++calls_[i];
    IdentityBehaviour b = behaviour_[i];
    // The behaviour is copied before the count drops, so the last counted call still gets it. With
    // Fail and 2, the count goes 2, 1, 0: two calls fail and the third is Normal. A count of 0 or
    // -1 is never lowered, so that behaviour stays until changed.
    if (behaviourLeft_[i] > 0 && --behaviourLeft_[i] == 0) behaviour_[i] = IdentityBehaviour::Normal;
    return b;
}

template <typename T>
tasks::Task<T> IdentityServiceHeadless::Pending() {
    auto source = std::make_shared<tasks::TaskCompletionSource<T>>();
    // Holding the source keeps it alive as long as the service, so the task stays pending; the
    // void pointer lets one list hold sources of every result type.
    neverAnswered_.push_back(source);
    return source->Task();
}

tasks::Task<DependencyStatus> IdentityServiceHeadless::CheckAndFixDependenciesAsync() {
    switch (Next(IdentityOperation::CheckDependencies)) {
        case IdentityBehaviour::NeverAnswer: return Pending<DependencyStatus>();
        case IdentityBehaviour::Fail: return Refused<DependencyStatus>("The dependency check failed.");
        // Behaviours that do not apply to this operation, such as BlankToken, count as Normal but
        // still use up one of the counted calls.
        default: return tasks::FromResult(dependencyStatus_);
    }
}

std::optional<IdentityUser> IdentityServiceHeadless::CurrentUser() const {
    if (currentUser_.empty()) return std::nullopt;
    // IdentityUser needs a mutable service for its token and deletion calls, while this getter is
    // const.
    return IdentityUser(currentUser_, const_cast<IdentityServiceHeadless&>(*this));
}

tasks::Task<SignInResult> IdentityServiceHeadless::SignInAnonymouslyAsync() {
    switch (Next(IdentityOperation::SignIn)) {
        case IdentityBehaviour::NeverAnswer: return Pending<SignInResult>();
        case IdentityBehaviour::Fail: return Refused<SignInResult>("The anonymous sign-in was refused.");
        case IdentityBehaviour::NoUser: return tasks::FromResult(SignInResult{});
        default: break;
    }
    std::string userId;
    // Draws again if the id is already taken, so a new sign-in cannot overwrite an existing
    // account.
    do {
        userId = SecureRandom::Code(28, kUserIdAlphabet);
    } while (users_.count(userId));
    users_[userId] = Account{};
    // Each sign-in makes a new account, even when someone is signed in; the earlier account stays
    // in the map.
    currentUser_ = userId;
    return tasks::FromResult(SignInResult{IdentityUser(userId, *this)});
}

// Only the current user is forgotten. The account remains, and GetTokenAsync still answers for its
// id.
void IdentityServiceHeadless::SignOut() { currentUser_.clear(); }

void IdentityServiceHeadless::RevokeTokens(const std::string& userId) {
    if (auto it = users_.find(userId); it != users_.end()) it->second.revoked = true;
}

tasks::Task<std::string> IdentityServiceHeadless::GetTokenAsync(const std::string& userId, bool forceRefresh) {
    switch (Next(IdentityOperation::GetToken)) {
        case IdentityBehaviour::NeverAnswer: return Pending<std::string>();
        case IdentityBehaviour::Fail: return Refused<std::string>("The identity token request was refused.");
        case IdentityBehaviour::BlankToken: return tasks::FromResult(std::string());
        default: break;
    }
    auto it = users_.find(userId);
    if (it == users_.end()) return Refused<std::string>("The user does not exist.");
    Account& account = it->second;
    // Comes before the cache and the refresh, so `forceRefresh` does not get round a revocation;
    // the flag lasts as long as the account.
    if (account.revoked) return Refused<std::string>("The user's tokens were revoked.");
    std::int64_t now = clock_.UtcUnixSeconds();
    // With a life of 3600 seconds, a token issued at 1000 expires at 4600. It is reused at 4299
    // and replaced from 4300 on. A life of 300 seconds or less means a new token on every call.
    if (forceRefresh || account.token.empty() || account.expiresAt - kRenewMarginSeconds <= now) {
        account.expiresAt = now + settings_.TokenLifetimeSeconds;
        // The rising serial makes two tokens differ even when user and expiry are the same.
        account.token = signer_->Issue(userId, account.expiresAt, serial_++);
    }
    return tasks::FromResult(account.token);
}

tasks::Task<void> IdentityServiceHeadless::DeleteUserAsync(const std::string& userId) {
    switch (Next(IdentityOperation::DeleteUser)) {
        case IdentityBehaviour::NeverAnswer: return Pending<void>();
        case IdentityBehaviour::Fail: return Refused<void>("The account deletion failed.");
        default: break;
    }
    if (!users_.erase(userId)) return Refused<void>("The user does not exist.");
    // Deleting another account leaves the current user signed in.
    if (currentUser_ == userId) currentUser_.clear();
    return tasks::CompletedTask();
}

}  // namespace hs::mobile
