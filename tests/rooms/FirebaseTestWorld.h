#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "foundation/AppsFlyerBootstrap.h"
#include "platform/core/Log.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/mobile/AttributionServiceHeadless.h"
#include "platform/mobile/IdentityServiceHeadless.h"
#include "platform/tasks/TaskCompletionSource.h"
#include "rooms/FirebaseBootstrap.h"

namespace hs::authtest {

// The headless identity service with two more controls: answers held back
// until the test releases them, and chosen faults of any exception type.
class ScriptedIdentity final : public mobile::IdentityService {
public:
    explicit ScriptedIdentity(const Clock& clock) : inner(clock, mobile::IdentitySettings{"test-signing-key", 3600}) {}

    tasks::Task<mobile::DependencyStatus> CheckAndFixDependenciesAsync() override {
        if (auto failure = Take(checkFailures)) return tasks::FromException<mobile::DependencyStatus>(failure);
        if (!holdChecks) return inner.CheckAndFixDependenciesAsync();
        heldChecks.emplace_back();
        return heldChecks.back().Task();
    }
    mobile::IdentityAppOptions Options() const override { return inner.Options(); }
    std::optional<mobile::IdentityUser> CurrentUser() const override { return Rewrap(inner.CurrentUser()); }
    tasks::Task<mobile::SignInResult> SignInAnonymouslyAsync() override {
        if (!holdSignIns) return Rewrap(inner.SignInAnonymouslyAsync());
        heldSignIns.emplace_back();
        return heldSignIns.back().Task();
    }
    void SignOut() override {
        ++signOuts;
        inner.SignOut();
    }
    tasks::Task<std::string> GetTokenAsync(const std::string& userId, bool forceRefresh) override {
        if (auto failure = Take(tokenFailures)) return tasks::FromException<std::string>(failure);
        return inner.GetTokenAsync(userId, forceRefresh);
    }
    tasks::Task<void> DeleteUserAsync(const std::string& userId) override { return inner.DeleteUserAsync(userId); }

    // Answers the held calls now, as the headless service would have.
    void ReleaseChecks() {
        holdChecks = false;
        while (!heldChecks.empty()) {
            heldChecks.front().SetResult(inner.CheckAndFixDependenciesAsync().Result());
            heldChecks.pop_front();
        }
    }
    void ReleaseSignIns() {
        holdSignIns = false;
        while (!heldSignIns.empty()) {
            heldSignIns.front().SetResult(Rewrap(inner.SignInAnonymouslyAsync()).Result());
            heldSignIns.pop_front();
        }
    }

    // The headless controls: behaviours, dependency status, call counts.
    mobile::IdentityServiceHeadless inner;
    bool holdChecks = false;
    bool holdSignIns = false;
    // Each queued fault is the answer of one call.
    std::deque<std::exception_ptr> checkFailures;
    std::deque<std::exception_ptr> tokenFailures;
    int signOuts = 0;

private:
    static std::exception_ptr Take(std::deque<std::exception_ptr>& queue) {
        if (queue.empty()) return nullptr;
        auto failure = queue.front();
        queue.pop_front();
        return failure;
    }
    std::optional<mobile::IdentityUser> Rewrap(std::optional<mobile::IdentityUser> user) const {
        if (!user) return std::nullopt;
        return mobile::IdentityUser(user->UserId(), const_cast<ScriptedIdentity&>(*this));
    }
    // Users of a finished sign-in refer to this service, so their tokens
    // come through the controls above.
    tasks::Task<mobile::SignInResult> Rewrap(tasks::Task<mobile::SignInResult> task) const {
        if (!task.IsCompletedSuccessfully()) return task;
        return tasks::FromResult(mobile::SignInResult{Rewrap(task.Result().User)});
    }

    std::deque<tasks::TaskCompletionSource<mobile::DependencyStatus>> heldChecks;
    std::deque<tasks::TaskCompletionSource<mobile::SignInResult>> heldSignIns;
};

template <class E>
std::exception_ptr Fault(const char* message) {
    return std::make_exception_ptr(E(message));
}

// One phone World, current while it lives, with the scripted identity
// service installed and attribution started, so customer ids are recorded.
struct FirebasePhone {
    FirebasePhone() : world(sim.AddWorld("phone")), scope(world), capture(world.logger()) {
        identity = std::make_shared<ScriptedIdentity>(sim.clock());
        FirebaseBootstrap::Install(identity);
        attribution = std::make_shared<mobile::AttributionServiceHeadless>();
        mobile::AttributionService::Install(world, attribution);
        AppsFlyerBootstrap::Configure({"Ab12Cd34Ef56Gh78Ij90Kl", "1234567890"});
        AppsFlyerBootstrap::Initialize();
        AppsFlyerBootstrap::StartForAtt(false);
    }

    // Frames of a quarter second, so time-outs land on the frame they are due.
    void Advance(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.25) sim.Step(0.25);
    }

    int Calls(mobile::IdentityOperation operation) const { return identity->inner.CallCount(operation); }

    engine::testing::Sim sim;
    engine::World& world;
    engine::WorldScope scope;
    LogCapture capture;
    std::shared_ptr<ScriptedIdentity> identity;
    std::shared_ptr<mobile::AttributionServiceHeadless> attribution;
};

// The type name and message of a faulted or cancelled task.
inline std::string Failure(const tasks::TaskBase& task) {
    if (!task.IsFaulted() && !task.IsCanceled()) return "(no failure)";
    std::exception_ptr error;
    try {
        tasks::Task<void>(task).Result();
    } catch (...) {
        error = std::current_exception();
    }
    return ExceptionTypeName(error) + ": " + ExceptionMessage(error);
}

inline std::string Describe(const std::exception_ptr& error) {
    return ExceptionTypeName(error) + ": " + ExceptionMessage(error);
}

class FirebaseTestWorld : public ::testing::Test, protected FirebasePhone {};

}  // namespace hs::authtest
