#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/mobile/IdentityService.h"
#include "platform/mobile/IdentityToken.h"

namespace hs::mobile {

enum class IdentityOperation { CheckDependencies = 0, SignIn = 1, GetToken = 2, DeleteUser = 3 };

// What the next calls of an operation do (test controls).
enum class IdentityBehaviour {
    Normal,
    NeverAnswer,  // the task never ends
    Fail,         // faults with IdentityServiceException
    BlankToken,   // GetToken answers ""
    NoUser,       // SignIn answers a result without a user
};

// The identity service without a device: accounts live in memory, tokens are
// signed with the settings' key, and every call can be told to hang, fail or
// answer blank. Calls are counted per operation.
class IdentityServiceHeadless final : public IdentityService {
public:
    IdentityServiceHeadless(const Clock& clock, IdentitySettings settings,
                            IdentityAppOptions options = {"hideseek-local", "1:000000000000:headless:0"});
    ~IdentityServiceHeadless() override;

    tasks::Task<DependencyStatus> CheckAndFixDependenciesAsync() override;
    IdentityAppOptions Options() const override { return options_; }
    std::optional<IdentityUser> CurrentUser() const override;
    tasks::Task<SignInResult> SignInAnonymouslyAsync() override;
    void SignOut() override;
    tasks::Task<std::string> GetTokenAsync(const std::string& userId, bool forceRefresh) override;
    tasks::Task<void> DeleteUserAsync(const std::string& userId) override;

    // The key holder the cloud verifies with.
    std::shared_ptr<const IdentityTokenSigner> Signer() const { return signer_; }

    // `times` calls behave so (-1: until changed), then Normal again.
    void SetBehaviour(IdentityOperation operation, IdentityBehaviour behaviour, int times = -1);
    void SetDependencyStatus(DependencyStatus status) { dependencyStatus_ = status; }
    int CallCount(IdentityOperation operation) const { return calls_[static_cast<int>(operation)]; }
    // Every token issued so far is refused by the next GetToken of its user
    // (the service's own exception), as when the service revoked the account.
    void RevokeTokens(const std::string& userId);
    bool UserExists(const std::string& userId) const { return users_.count(userId) != 0; }

private:
    struct Account {
        std::string token;
        std::int64_t expiresAt = 0;
        bool revoked = false;
    };
    IdentityBehaviour Next(IdentityOperation operation);
    template <typename T>
    tasks::Task<T> Pending();

    const Clock& clock_;
    IdentitySettings settings_;
    IdentityAppOptions options_;
    std::shared_ptr<IdentityTokenSigner> signer_;
    DependencyStatus dependencyStatus_ = DependencyStatus::Available;
    std::map<std::string, Account> users_;
    std::string currentUser_;
    std::uint64_t serial_ = 1;
    std::array<IdentityBehaviour, 4> behaviour_{};
    std::array<int, 4> behaviourLeft_{-1, -1, -1, -1};
    std::array<int, 4> calls_{};
    std::vector<std::shared_ptr<void>> neverAnswered_;
};

}  // namespace hs::mobile
