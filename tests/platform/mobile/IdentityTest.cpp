/*
 * Checks signed identity tokens and the headless service that hands them out. A signer issues a
 * token for a user and an expiry and later verifies it against a given time. The service signs
 * users in anonymously and caches their tokens. Its tests run on a manual clock, so expiry happens
 * only when a test moves the time, and its results are read straight after the call.
 */
#include <gtest/gtest.h>

#include "platform/core/Clock.h"
#include "platform/core/Exception.h"
#include "platform/mobile/IdentityServiceHeadless.h"
#include "platform/mobile/IdentityToken.h"

namespace hs::mobile {
namespace {

TEST(IdentityTokenTest, IssuedTokensVerifyUntilTheyExpire) {
    IdentityTokenSigner signer("key");
    std::string token = signer.Issue("abc123", 1000, 7);
    auto check = signer.Verify(token, 999);
    EXPECT_EQ(check.Status, IdentityTokenStatus::Valid);
    EXPECT_EQ(check.UserId, "abc123");
    // The expiry second itself no longer counts: the token is valid at 999 and expired at 1000.
    EXPECT_EQ(signer.Verify(token, 1000).Status, IdentityTokenStatus::Expired);
    // Time 0 is well before the expiry, so only the different key can cause the refusal.
    EXPECT_EQ(IdentityTokenSigner("other").Verify(token, 0).Status, IdentityTokenStatus::BadSignature);
    EXPECT_THROW(IdentityTokenSigner(""), ArgumentException);
    // Without a configured key, every part of the process signs alike.
    EXPECT_EQ(IdentitySettings::FromEnvironment().SigningKey, IdentitySettings::FromEnvironment().SigningKey);
}

TEST(IdentityTokenTest, ForgedAndMalformedTokensAreRefused) {
    IdentityTokenSigner signer("key");
    std::string token = signer.Issue("abc123", 1000, 7);
    std::string otherUser = token;
    // The offsets follow the dotted layout of version, user and expiry. In "1.abc123.1000" the
    // user fills positions 2 to 7 and the expiry 9 to 12. The replacements keep the lengths, so
    // the tokens stay well formed and only the signature gives them away.
    otherUser.replace(2, 6, "abc124");
    std::string longerLife = token;
    longerLife.replace(9, 4, "9999");
    struct Case {
        const char* name;
        std::string token;
        IdentityTokenStatus status;
    };
    // Form is judged before the signature: the last two cases carry a signature of zeros, yet they
    // are answered as malformed because of their expiry or user id.
    std::vector<Case> cases{
        {"user swapped", otherUser, IdentityTokenStatus::BadSignature},
        {"expiry moved", longerLife, IdentityTokenStatus::BadSignature},
        {"empty", "", IdentityTokenStatus::Malformed},
        {"missing part", token.substr(0, token.rfind('.')), IdentityTokenStatus::Malformed},
        {"extra part", token + ".x", IdentityTokenStatus::Malformed},
        {"bad version", "2" + token.substr(1), IdentityTokenStatus::Malformed},
        {"negative expiry", "1.abc.-5.1." + std::string(64, '0'), IdentityTokenStatus::Malformed},
        {"bad user id", "1.a/b.5.1." + std::string(64, '0'), IdentityTokenStatus::Malformed},
    };
    for (const auto& c : cases) EXPECT_EQ(signer.Verify(c.token, 0).Status, c.status) << c.name;
}

class IdentityServiceTest : public ::testing::Test {
protected:
    // Must stay above the service, which is constructed with it.
    ManualClock clock;
    IdentityServiceHeadless service{clock, IdentitySettings{"test-key", 3600}};

    IdentityUser SignIn() {
        auto result = service.SignInAnonymouslyAsync();
        // EXPECT is used because a fatal gtest assertion cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(result.IsCompletedSuccessfully());
        return *result.Result().User;
    }
};

TEST_F(IdentityServiceTest, AnonymousUserGetsSignedTokensCachedUntilRefreshed) {
    EXPECT_FALSE(service.CurrentUser());
    IdentityUser user = SignIn();
    ASSERT_TRUE(service.CurrentUser());
    EXPECT_EQ(service.CurrentUser()->UserId(), user.UserId());
    EXPECT_TRUE(IdentityTokenSigner::IsValidUserId(user.UserId()));

    std::string first = user.TokenAsync(false).Result();
    auto check = service.Signer()->Verify(first, clock.UtcUnixSeconds());
    EXPECT_EQ(check.Status, IdentityTokenStatus::Valid);
    EXPECT_EQ(check.UserId, user.UserId());
    // The lifetime of 3600 s comes from the fixture's settings.
    EXPECT_EQ(check.ExpiresAtUnixSeconds, clock.UtcUnixSeconds() + 3600);

    // Without a forced refresh the cached token comes back unchanged.
    EXPECT_EQ(user.TokenAsync(false).Result(), first);
    std::string forced = user.TokenAsync(true).Result();
    // The clock has not moved, so the expiry is the same as before and the tokens must differ in
    // something else.
    EXPECT_NE(forced, first);

    clock.AdvanceSeconds(3600);  // the cached token has run out: a new one
    std::string renewed = user.TokenAsync(false).Result();
    EXPECT_EQ(service.Signer()->Verify(renewed, clock.UtcUnixSeconds()).Status, IdentityTokenStatus::Valid);
}

TEST_F(IdentityServiceTest, SignOutAndDeleteEndTheAccount) {
    IdentityUser user = SignIn();
    service.SignOut();
    EXPECT_FALSE(service.CurrentUser());
    IdentityUser second = SignIn();
    // Signing in after a sign-out makes a new user instead of bringing back the old one.
    EXPECT_NE(second.UserId(), user.UserId());

    EXPECT_TRUE(second.DeleteAsync().IsCompletedSuccessfully());
    EXPECT_FALSE(service.CurrentUser());
    // The user object outlives the account, but asking it for a token now fails.
    EXPECT_TRUE(second.TokenAsync(false).IsFaulted());
}

TEST_F(IdentityServiceTest, TestControlsHangFailOrAnswerBlank) {
    IdentityUser user = SignIn();

    // The final 1 limits the behaviour to one call. The later settings give no count and last
    // until they are replaced.
    service.SetBehaviour(IdentityOperation::GetToken, IdentityBehaviour::NeverAnswer, 1);
    auto hanging = user.TokenAsync(false);
    // Passing time does not complete the call, so a caller's own timeout can be tried against it.
    clock.AdvanceSeconds(1000);
    EXPECT_FALSE(hanging.IsCompleted());
    EXPECT_TRUE(user.TokenAsync(false).IsCompletedSuccessfully());  // only one call hung

    service.SetBehaviour(IdentityOperation::GetToken, IdentityBehaviour::Fail);
    auto failed = user.TokenAsync(true);
    ASSERT_TRUE(failed.IsFaulted());
    EXPECT_EQ(ExceptionTypeName(failed.Exception()), "IdentityServiceException");
    EXPECT_EQ(ExceptionTypeName(failed.Exception()).find("Authentication"), std::string::npos);

    service.SetBehaviour(IdentityOperation::GetToken, IdentityBehaviour::BlankToken);
    EXPECT_EQ(user.TokenAsync(true).Result(), "");

    service.SetBehaviour(IdentityOperation::SignIn, IdentityBehaviour::NoUser);
    // Here the sign-in itself succeeds, but its result carries no user.
    EXPECT_FALSE(service.SignInAnonymouslyAsync().Result().User);

    service.SetDependencyStatus(DependencyStatus::UnavailableUpdating);
    EXPECT_EQ(service.CheckAndFixDependenciesAsync().Result(), DependencyStatus::UnavailableUpdating);
    EXPECT_EQ(ToString(DependencyStatus::UnavailableUpdating), "UnavailableUpdating");
    // The hanging, the normal, the failed and the blank request make four, so calls count whatever
    // their outcome.
    EXPECT_EQ(service.CallCount(IdentityOperation::GetToken), 4);
}

TEST_F(IdentityServiceTest, RevokedTokensFailWithTheServicesException) {
    IdentityUser user = SignIn();
    service.RevokeTokens(user.UserId());
    // Even a request that does not force a refresh fails after the revocation.
    auto token = user.TokenAsync(false);
    ASSERT_TRUE(token.IsFaulted());
    EXPECT_EQ(ExceptionTypeName(token.Exception()), "IdentityServiceException");
}

}  // namespace
}  // namespace hs::mobile
