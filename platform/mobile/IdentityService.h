#pragma once

#include <optional>
#include <string>

#include "platform/core/Exception.h"
#include "platform/tasks/Task.h"

namespace hs::mobile {

// The identity service's own failure (refused request, revoked user, ...).
HS_DECLARE_EXCEPTION(IdentityServiceException, Exception)

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};
std::string ToString(DependencyStatus status);

struct IdentityAppOptions {
    std::string ProjectId;
    std::string AppId;
};

class IdentityService;

// A signed-in account. It refers to the service that signed it in, which
// lives as long as its World.
class IdentityUser {
public:
    IdentityUser(std::string userId, IdentityService& service) : userId_(std::move(userId)), service_(&service) {}

    const std::string& UserId() const { return userId_; }
    bool IsAnonymous() const { return true; }
    // The identity token; a cached one unless `forceRefresh` or expired.
    tasks::Task<std::string> TokenAsync(bool forceRefresh) const;
    // Deletes the account; the service signs it out when the deletion ends.
    tasks::Task<void> DeleteAsync() const;

    friend bool operator==(const IdentityUser& a, const IdentityUser& b) { return a.userId_ == b.userId_; }

private:
    std::string userId_;
    IdentityService* service_;
};

struct SignInResult {
    std::optional<IdentityUser> User;
};

// The identity service as the game uses it: anonymous accounts with signed
// identity tokens that the cloud verifies.
class IdentityService {
public:
    virtual ~IdentityService() = default;

    virtual tasks::Task<DependencyStatus> CheckAndFixDependenciesAsync() = 0;
    virtual IdentityAppOptions Options() const = 0;
    virtual std::optional<IdentityUser> CurrentUser() const = 0;
    virtual tasks::Task<SignInResult> SignInAnonymouslyAsync() = 0;
    virtual void SignOut() = 0;
    virtual tasks::Task<std::string> GetTokenAsync(const std::string& userId, bool forceRefresh) = 0;
    virtual tasks::Task<void> DeleteUserAsync(const std::string& userId) = 0;
};

}  // namespace hs::mobile
