/*
 * Runs the flow that signs a user in anonymously with Firebase and wraps the ID token into Photon
 * authentication values, against scripted identity and attribution services on a simulated clock.
 * A request passes through start-up, sign-in, handing the user id to attribution and fetching the
 * token, and each wait on the identity service is limited to 30 seconds. Tests start a task, move
 * time with Advance, then compare the outcome with the recorded calls. Requests take turns, while
 * a start-up or sign-in that outlives its waiter is shared with the next request. Faults are
 * scripted before the call they should hit, so the order of set-up lines matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/tasks/FireAndForget.h"
#include "rooms/PhotonFirebaseAuthService.h"
#include "tests/rooms/FirebaseTestWorld.h"

namespace hs::authtest {
namespace {

using Auth = PhotonFirebaseAuthService;
using mobile::IdentityBehaviour;
using mobile::IdentityOperation;
using Values = tasks::Task<net::AuthenticationValues>;

// Adds helpers over the base world, which holds the identity and attribution services, the clock
// and the log capture that the tests read.
class PhotonFirebaseAuthServiceTest : public FirebaseTestWorld {
protected:
    // Gives an empty string when nobody is signed in, so two ids can also be equal because both
    // are empty; the reset test therefore checks for a non-empty id first.
    std::string UserId() const { return identity->CurrentUser() ? identity->CurrentUser()->UserId() : ""; }

    // A token the cloud would accept, for the user signed in now.
    bool IsCurrentUsersToken(const std::string& token) {
        // The signature is checked at the simulated time, not the machine's. Comparing the user as
        // well rejects a valid token that belongs to an account already replaced.
        auto check = identity->inner.Signer()->Verify(token, sim.clock().UtcUnixSeconds());
        return check.Status == mobile::IdentityTokenStatus::Valid && check.UserId == UserId();
    }

    // Needs a task that ended successfully, because it reads the result and looks the token up by
    // its key.
    static std::string TokenOf(const Values& values) { return values.Result().AuthPostData.at("firebaseIdToken"); }

    // The service keeps a history of ids, and the last one is what attribution currently holds; an
    // empty string means none was handed over.
    std::string LastCustomerId() const {
        return attribution->CustomerUserIds().empty() ? "" : attribution->CustomerUserIds().back();
    }
};

TEST_F(PhotonFirebaseAuthServiceTest, ValuesCarryTheIdentityTokenAloneAndTheUserBecomesTheCustomerId) {
    Values values = Auth::CreateAuthenticationValuesAsync(false);
    // A quarter of a second is enough for the complete chain when nothing hangs; the other tests
    // use the same step for healthy requests.
    Advance(0.25);
    ASSERT_TRUE(values.IsCompletedSuccessfully()) << Failure(values);
    EXPECT_EQ(values.Result().AuthType, net::CustomAuthenticationType::Custom);
    // Exactly one entry: the user id is not sent beside the token, which already names the user.
    ASSERT_EQ(values.Result().AuthPostData.size(), 1u);
    EXPECT_TRUE(IsCurrentUsersToken(TokenOf(values)));
    EXPECT_EQ(attribution->CustomerUserIds(), std::vector<std::string>{UserId()});

    // Both are started before time moves. The unforced request must return the token already held
    // and the forced one a new token for the same user.
    Values cached = Auth::CreateAuthenticationValuesAsync(false);
    Values fresh = Auth::CreateAuthenticationValuesAsync(true);
    Advance(0.25);
    EXPECT_EQ(TokenOf(cached), TokenOf(values));
    EXPECT_NE(TokenOf(fresh), TokenOf(values));
    EXPECT_TRUE(IsCurrentUsersToken(TokenOf(fresh)));
    EXPECT_EQ(Calls(IdentityOperation::SignIn), 1);  // one account throughout
}

TEST_F(PhotonFirebaseAuthServiceTest, RequestsIssuedTogetherRunInTurnAndAFailureReleasesTheGate) {
    // The trailing 1 limits the fault to one call, so the first request's token call hangs and the
    // second request's call is answered normally.
    identity->inner.SetBehaviour(IdentityOperation::GetToken, IdentityBehaviour::NeverAnswer, 1);
    Values first = Auth::CreateAuthenticationValuesAsync(false);
    Values second = Auth::CreateAuthenticationValuesAsync(false);

    // Stops a quarter second short of the 30 second limit. A single token call so far proves that
    // the second request has not even reached that step.
    Advance(29.75);
    EXPECT_FALSE(first.IsCompleted());
    EXPECT_FALSE(second.IsCompleted());  // its own token call would answer at once: it waits its turn
    EXPECT_EQ(Calls(IdentityOperation::GetToken), 1);

    // Goes to 30.25 seconds: the first request fails at 30, and the second needs only the
    // remaining quarter second to finish. If a failure kept the gate closed, the second would
    // still be pending here.
    Advance(0.5);
    EXPECT_EQ(Failure(first), "TimeoutException: Firebase ID token timed out after 30 seconds.");
    ASSERT_TRUE(second.IsCompletedSuccessfully()) << Failure(second);
    EXPECT_TRUE(IsCurrentUsersToken(TokenOf(second)));
    EXPECT_EQ(Calls(IdentityOperation::SignIn), 1);  // the second found the user signed in
    EXPECT_EQ(identity->signOuts, 0);              // a time-out is not recovered
}

// Which failures of the token wait replace the account. Only the identity
// service's own refusal does; every other failure reaches the caller as it is.
TEST_F(PhotonFirebaseAuthServiceTest, OnlyARefusalByTheIdentityServiceRecoversWithANewAccount) {
    // The break step receives the id of the user signed in at that moment, because revoking tokens
    // needs to know whose.
    struct Case {
        const char* name;
        std::function<void(ScriptedIdentity&, const std::string& user)> breakIt;
        std::string failure;  // "" when the request recovers
    };
    // Queues an exception that a following token call will throw. The user id is ignored, but the
    // parameter is needed to fit the table's function type.
    auto inject = [](std::exception_ptr fault) {
        return [fault](ScriptedIdentity& id, const std::string&) { id.tokenFailures.push_back(fault); };
    };
    // These kinds must not be mistaken for a refusal. Timeouts and cancellations say nothing about
    // the account, and replacing it would lose the user's identity.
    auto timeout = Fault<TimeoutException>("The token request timed out.");
    auto canceled = Fault<OperationCanceledException>("The operation was canceled.");
    auto taskCanceled = Fault<TaskCanceledException>("A task was canceled.");
    auto invalid = Fault<InvalidOperationException>("Bad state.");
    auto disposed = Fault<ObjectDisposedException>("Gone.");
    auto argument = std::make_exception_ptr(ArgumentException("Bad value.", "forceRefresh"));
    // Only the first two rows recover. In the third the flow's own limit ends the wait and the
    // message names the operation, while an injected TimeoutException must arrive with its own
    // text unchanged.
    std::vector<Case> cases{
        {"refused", inject(Fault<mobile::IdentityServiceException>("The identity token request was refused.")), ""},
        {"tokens revoked", [](ScriptedIdentity& id, const std::string& user) { id.inner.RevokeTokens(user); }, ""},
        {"no answer",
         [](ScriptedIdentity& id, const std::string&) {
             id.inner.SetBehaviour(IdentityOperation::GetToken, IdentityBehaviour::NeverAnswer, 1);
         },
         "TimeoutException: Firebase ID token timed out after 30 seconds."},
        {"TimeoutException", inject(timeout), Describe(timeout)},
        {"OperationCanceledException", inject(canceled), Describe(canceled)},
        {"TaskCanceledException", inject(taskCanceled), Describe(taskCanceled)},
        {"InvalidOperationException", inject(invalid), Describe(invalid)},
        {"ObjectDisposedException", inject(disposed), Describe(disposed)},
        {"ArgumentException", inject(argument), Describe(argument)},
    };
    // The rows share one world, so the counters keep growing and each row compares differences
    // against values taken just before its fault.
    for (const auto& c : cases) {
        // A healthy request first makes sure that somebody is signed in and that no fault of the
        // previous row is left over.
        Values ready = Auth::CreateAuthenticationValuesAsync(false);
        Advance(0.25);
        ASSERT_TRUE(ready.IsCompletedSuccessfully()) << c.name;
        std::string before = UserId();
        int signIns = Calls(IdentityOperation::SignIn);
        int signOuts = identity->signOuts;
        // Must come after the healthy request, which would otherwise use up the fault itself.
        c.breakIt(*identity, before);

        // Forces a refresh, since an unforced request can be served with the token already held,
        // as the first test shows.
        Values values = Auth::CreateAuthenticationValuesAsync(true);
        // Long enough for the row that waits out the full 30 seconds; the other rows simply finish
        // sooner.
        Advance(30.25);
        if (c.failure.empty()) {
            ASSERT_TRUE(values.IsCompletedSuccessfully()) << c.name << ": " << Failure(values);
            // Recovery means exactly one sign-out and one sign-in, a different user, a token for
            // that new user, and the new id handed to attribution. Without the last step
            // attribution would go on naming the abandoned account.
            EXPECT_EQ(identity->signOuts, signOuts + 1) << c.name;
            EXPECT_EQ(Calls(IdentityOperation::SignIn), signIns + 1) << c.name;
            EXPECT_NE(UserId(), before) << c.name;
            EXPECT_TRUE(IsCurrentUsersToken(TokenOf(values))) << c.name;
            EXPECT_EQ(LastCustomerId(), UserId()) << c.name;
        } else {
            // The error arrives unchanged and the account is untouched: no sign-out, no further
            // sign-in, same user.
            EXPECT_EQ(Failure(values), c.failure) << c.name;
            EXPECT_EQ(identity->signOuts, signOuts) << c.name;
            EXPECT_EQ(Calls(IdentityOperation::SignIn), signIns) << c.name;
            EXPECT_EQ(UserId(), before) << c.name;
        }
    }
}

// The first refusal starts a recovery and then a second fault hits the recovery itself. The caller
// must see that second failure, and a further refusal must not start another recovery.
TEST_F(PhotonFirebaseAuthServiceTest, ARecoveryThatFailsPropagatesItsOwnFailure) {
    struct Case {
        const char* name;
        std::function<void(ScriptedIdentity&)> breakRecovery;
        std::string failure;
    };
    // The token wait during recovery carries its own wording, "after session recovery", which
    // shows that the second token call timed out and not the first. The sign-in wait uses the same
    // text as in a normal request.
    std::vector<Case> cases{
        {"new token hangs",
         [](ScriptedIdentity& id) { id.inner.SetBehaviour(IdentityOperation::GetToken, IdentityBehaviour::NeverAnswer, 1); },
         "TimeoutException: Firebase ID token after session recovery timed out after 30 seconds."},
        {"new token refused too",
         [](ScriptedIdentity& id) {
             // Stands in the queue behind the refusal added by the loop, so the first token call
             // takes that one and the recovery's call takes this.
             id.tokenFailures.push_back(Fault<mobile::IdentityServiceException>("Refused again."));
         },
         "IdentityServiceException: Refused again."},
        {"new token blank",
         [](ScriptedIdentity& id) { id.inner.SetBehaviour(IdentityOperation::GetToken, IdentityBehaviour::BlankToken, 1); },
         "InvalidOperationException: Firebase returned an empty ID token."},
        {"sign-in without a user",
         [](ScriptedIdentity& id) { id.inner.SetBehaviour(IdentityOperation::SignIn, IdentityBehaviour::NoUser, 1); },
         "InvalidOperationException: Firebase anonymous authentication returned no user."},
        {"sign-in hangs",
         [](ScriptedIdentity& id) { id.inner.SetBehaviour(IdentityOperation::SignIn, IdentityBehaviour::NeverAnswer, 1); },
         "TimeoutException: Firebase anonymous sign-in timed out after 30 seconds."},
    };
    for (const auto& c : cases) {
        // Also signs in again when the previous row left nobody signed in, as the row without a
        // user does.
        Values ready = Auth::CreateAuthenticationValuesAsync(false);
        Advance(0.25);
        ASSERT_TRUE(ready.IsCompletedSuccessfully()) << c.name << ": " << Failure(ready);
        int signOuts = identity->signOuts;
        // Queued before the row's own fault, so that it meets the first token call. That call is
        // refused without using up a hanging or blank answer set for one call, which is left for
        // the recovery.
        identity->tokenFailures.push_back(Fault<mobile::IdentityServiceException>("Refused."));
        c.breakRecovery(*identity);

        Values values = Auth::CreateAuthenticationValuesAsync(false);
        Advance(30.25);
        EXPECT_EQ(Failure(values), c.failure) << c.name;
        EXPECT_EQ(identity->signOuts, signOuts + 1) << c.name;  // one recovery, not two
        identity->ReleaseSignIns();
    }
}

TEST_F(PhotonFirebaseAuthServiceTest, ASignInThatTimedOutIsJoinedByTheNextAttempt) {
    identity->holdSignIns = true;
    Values first = Auth::CreateAuthenticationValuesAsync(false);
    // Only the waiting ends after 30 seconds; the sign-in itself is still open and can be answered
    // later.
    Advance(30.25);
    EXPECT_EQ(Failure(first), "TimeoutException: Firebase anonymous sign-in timed out after 30 seconds.");

    Values second = Auth::CreateAuthenticationValuesAsync(false);
    // Five seconds are well inside the second request's own 30, so it is still waiting and has not
    // timed out.
    Advance(5);
    EXPECT_FALSE(second.IsCompleted());
    identity->ReleaseSignIns();  // answers the one sign-in both attempts waited for
    Advance(0.25);
    ASSERT_TRUE(second.IsCompletedSuccessfully()) << Failure(second);
    // One call over both requests shows that the second joined the open sign-in instead of
    // starting another.
    EXPECT_EQ(Calls(IdentityOperation::SignIn), 1);
    EXPECT_TRUE(IsCurrentUsersToken(TokenOf(second)));
}

TEST_F(PhotonFirebaseAuthServiceTest, BlankTokensAndMissingUsersFailAndTheNextRequestSucceeds) {
    // Without a user there is no id to hand over, so the flow must fail before attribution is told
    // anything.
    identity->inner.SetBehaviour(IdentityOperation::SignIn, IdentityBehaviour::NoUser, 1);
    Values noUser = Auth::CreateAuthenticationValuesAsync(false);
    Advance(0.25);
    EXPECT_EQ(Failure(noUser), "InvalidOperationException: Firebase anonymous authentication returned no user.");
    EXPECT_TRUE(attribution->CustomerUserIds().empty());

    // A blank token is an answer and not a refusal, so the request fails without a sign-out and
    // the account stays.
    identity->inner.SetBehaviour(IdentityOperation::GetToken, IdentityBehaviour::BlankToken, 1);
    Values blank = Auth::CreateAuthenticationValuesAsync(false);
    Advance(0.25);
    EXPECT_EQ(Failure(blank), "InvalidOperationException: Firebase returned an empty ID token.");
    EXPECT_EQ(identity->signOuts, 0);
    EXPECT_EQ(LastCustomerId(), UserId());  // handed over before the token check

    // Both faults were limited to one call and are spent. Success here shows that neither failure
    // left the gate closed or a bad token behind.
    Values ok = Auth::CreateAuthenticationValuesAsync(false);
    Advance(0.25);
    ASSERT_TRUE(ok.IsCompletedSuccessfully()) << Failure(ok);
    EXPECT_TRUE(IsCurrentUsersToken(TokenOf(ok)));
}

TEST_F(PhotonFirebaseAuthServiceTest, EachWaitTimesOutAfterThirtySecondsNamingItsOperation) {
    using Flow = std::function<tasks::TaskBase()>;
    // The flows are stored as functions so that each task starts inside the loop, after the row's
    // fault is set. Returning the common task base lets a flow with a result share the table with
    // those that have none.
    Flow create = [] { return Auth::CreateAuthenticationValuesAsync(false); };
    Flow reinitialize = [] { return Auth::ReinitializeAnonymousSessionAsync(); };
    Flow customerId = [] { return Auth::EnsureAppsFlyerCustomerUserIdAsync(); };
    struct Case {
        const char* name;
        Flow flow;
        // The step that never answers; the ones before it work normally, so the message must name
        // exactly this one.
        IdentityOperation hangs;
        std::string message;
    };
    // The start-up wording is shared by values and reset, but the customer id flow has its own.
    // The reset's token wait differs from the ordinary one, and the sign-in text is the same in
    // the three flows.
    std::vector<Case> cases{
        {"values: start-up", create, IdentityOperation::CheckDependencies, "Firebase initialization"},
        {"values: sign-in", create, IdentityOperation::SignIn, "Firebase anonymous sign-in"},
        {"values: token", create, IdentityOperation::GetToken, "Firebase ID token"},
        {"reset: start-up", reinitialize, IdentityOperation::CheckDependencies, "Firebase initialization"},
        {"reset: sign-in", reinitialize, IdentityOperation::SignIn, "Firebase anonymous sign-in"},
        {"reset: token", reinitialize, IdentityOperation::GetToken, "Firebase ID token after account reset"},
        {"customer id: start-up", customerId, IdentityOperation::CheckDependencies,
         "Firebase initialization for AppsFlyer customer ID"},
        {"customer id: sign-in", customerId, IdentityOperation::SignIn, "Firebase anonymous sign-in"},
    };
    for (const auto& c : cases) {
        FirebasePhone phone;  // a fresh run: a hung start-up stays shared for the rest of one
        phone.identity->inner.SetBehaviour(c.hangs, IdentityBehaviour::NeverAnswer, 1);
        tasks::TaskBase task = c.flow();
        // 29.75 plus 0.25 lands on exactly 30 seconds, so the limit is pinned from both sides:
        // still pending just before, failed at the mark. Time is moved on this phone, not on the
        // fixture's own world.
        phone.Advance(29.75);
        EXPECT_FALSE(task.IsCompleted()) << c.name;
        phone.Advance(0.25);
        EXPECT_EQ(Failure(task), "TimeoutException: " + c.message + " timed out after 30 seconds.") << c.name;
    }
}

TEST_F(PhotonFirebaseAuthServiceTest, AStartUpThatTimedOutStaysSharedAndServesTheNextRequestOnceItEnds) {
    // Holds the start-up check open, so the first request can only time out while the check itself
    // goes on.
    identity->holdChecks = true;
    Values first = Auth::CreateAuthenticationValuesAsync(false);
    Advance(30.25);
    EXPECT_EQ(Failure(first), "TimeoutException: Firebase initialization timed out after 30 seconds.");

    // Started before the check is released, so it has to wait for the one still open. The count of
    // one check at the end shows that it did not begin its own.
    Values second = Auth::CreateAuthenticationValuesAsync(false);
    identity->ReleaseChecks();
    Advance(0.25);
    ASSERT_TRUE(second.IsCompletedSuccessfully()) << Failure(second);
    EXPECT_EQ(Calls(IdentityOperation::CheckDependencies), 1);
}

TEST_F(PhotonFirebaseAuthServiceTest, ReinitializeReplacesTheSignedInAccountAndHandsOverTheNewId) {
    Values values = Auth::CreateAuthenticationValuesAsync(false);
    Advance(0.25);
    ASSERT_TRUE(values.IsCompletedSuccessfully());
    std::string old = UserId();
    tasks::Task<void> deleted = identity->DeleteUserAsync(old);  // the account deletion before the reload
    Advance(0.25);
    ASSERT_TRUE(deleted.IsCompletedSuccessfully());

    // Taken just before the reset, so the later comparison shows that the reset fetches exactly
    // one token for the new account itself.
    int tokens = Calls(IdentityOperation::GetToken);
    tasks::Task<void> reset = Auth::ReinitializeAnonymousSessionAsync();
    Advance(0.25);
    ASSERT_TRUE(reset.IsCompletedSuccessfully()) << Failure(reset);
    EXPECT_FALSE(UserId().empty());
    EXPECT_NE(UserId(), old);
    EXPECT_EQ(LastCustomerId(), UserId());
    EXPECT_EQ(Calls(IdentityOperation::GetToken), tokens + 1);

    // With somebody signed in it signs out all the same.
    std::string second = UserId();
    tasks::Task<void> again = Auth::ReinitializeAnonymousSessionAsync();
    Advance(0.25);
    ASSERT_TRUE(again.IsCompletedSuccessfully());
    EXPECT_NE(UserId(), second);
    // Fits one sign-out for each of the two resets.
    EXPECT_EQ(identity->signOuts, 2);

    // A request after the resets must get a token of the newest account, not one held for an
    // earlier user.
    Values after = Auth::CreateAuthenticationValuesAsync(false);
    Advance(0.25);
    EXPECT_TRUE(IsCurrentUsersToken(TokenOf(after)));
}

// The first call has to sign in to get an id; the second finds the user there and must leave the
// sign-in count at 1. Here the attribution history holds exactly one id after the first call.
TEST_F(PhotonFirebaseAuthServiceTest, CustomerIdFlowSignsInOnlyWhenNobodyIs) {
    tasks::Task<void> first = Auth::EnsureAppsFlyerCustomerUserIdAsync();
    Advance(0.25);
    ASSERT_TRUE(first.IsCompletedSuccessfully()) << Failure(first);
    EXPECT_EQ(attribution->CustomerUserIds(), std::vector<std::string>{UserId()});

    tasks::Task<void> second = Auth::EnsureAppsFlyerCustomerUserIdAsync();
    Advance(0.25);
    ASSERT_TRUE(second.IsCompletedSuccessfully());
    EXPECT_EQ(Calls(IdentityOperation::SignIn), 1);
    EXPECT_EQ(LastCustomerId(), UserId());
}

TEST_F(PhotonFirebaseAuthServiceTest, NeitherTokensNorAuthenticationValuesAreEverLogged) {
    std::vector<std::string> tokens;
    // Skips requests that did not succeed, since reading their result would fail; the count of
    // three below makes sure that none was skipped unnoticed.
    auto collect = [&](const Values& values) {
        if (values.IsCompletedSuccessfully()) tokens.push_back(TokenOf(values));
    };
    Values plain = Auth::CreateAuthenticationValuesAsync(false);
    Advance(0.25);
    collect(plain);
    // The log is filled along different paths: a plain request, a recovery, a time-out and a reset
    // running in the background. A leak in an error or recovery message would not show up in a
    // plain request.
    identity->tokenFailures.push_back(Fault<mobile::IdentityServiceException>("Refused."));
    Values recovered = Auth::CreateAuthenticationValuesAsync(true);
    Advance(0.25);
    collect(recovered);
    identity->inner.SetBehaviour(IdentityOperation::GetToken, IdentityBehaviour::NeverAnswer, 1);
    Values timedOut = Auth::CreateAuthenticationValuesAsync(true);
    Advance(30.25);
    // Nobody awaits the reset. The next request is issued right behind it, and both must finish
    // within the same quarter second.
    tasks::FireAndForget(Auth::ReinitializeAnonymousSessionAsync(), "Reload");
    Values last = Auth::CreateAuthenticationValuesAsync(true);
    Advance(0.25);
    collect(last);
    // Without three collected tokens the search below could pass by having nothing to look for.
    ASSERT_EQ(tokens.size(), 3u);
    ASSERT_TRUE(timedOut.IsFaulted());

    for (const std::string& token : tokens) {
        // Takes the text after the last dot. Were there no dot, rfind would give npos, adding 1
        // would wrap to 0, and the whole token would be used.
        std::string mac = token.substr(token.rfind('.') + 1);
        for (const auto& entry : capture.Entries()) {
            EXPECT_EQ(entry.message.find(token), std::string::npos) << entry.message;
            // Searching for the first 12 characters of that last part also finds a token that was
            // logged in pieces or cut short, which the search for the full text would miss.
            EXPECT_EQ(entry.message.find(mac.substr(0, 12)), std::string::npos) << entry.message;
        }
    }
}

}  // namespace
}  // namespace hs::authtest
