/*
 * Runs the identity service's dependency check once per World and hands the same task to those who
 * ask. Install stores the service and settings, EnsureInitializedAsync starts or reuses the run,
 * and IsInitialized looks at the stored task without starting anything.
 */
#include "rooms/FirebaseBootstrap.h"

#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/World.h"

namespace hs {
namespace {

struct BootstrapState {
    std::shared_ptr<mobile::IdentityService> service;
    FirebaseBootstrapSettings settings;
    tasks::Task<FirebaseApp> initializationTask;
};

BootstrapState& State() { return engine::World::Current().Slot<BootstrapState>(); }

}  // namespace

void FirebaseBootstrap::Install(std::shared_ptr<mobile::IdentityService> service, FirebaseBootstrapSettings settings) {
    BootstrapState& state = State();
    state.service = std::move(service);
    state.settings = std::move(settings);
    // Forgets the earlier run, so the next request starts with the new service even if the old one
    // had succeeded.
    state.initializationTask = {};
}

tasks::Task<FirebaseApp> FirebaseBootstrap::EnsureInitializedAsync() {
    BootstrapState& state = State();
    tasks::Task<FirebaseApp>& task = state.initializationTask;
    // A run still in progress passes this test as well, so callers that arrive during start-up
    // wait on the same task.
    if (!task.IsValid() || task.IsFaulted() || task.IsCanceled()) {
        // The failed run logged its fault already; reading it marks it seen.
        if (task.IsValid()) (void)task.Exception();
        task = RunInitialization(state.service, state.settings);
    }
    return task;
}

bool FirebaseBootstrap::IsInitialized() {
    const tasks::Task<FirebaseApp>& task = State().initializationTask;
    return task.IsValid() && task.IsCompletedSuccessfully();
}

// Both parameters are taken by value because the coroutine outlives the call: its copies stay
// valid across the co_await even if Install replaces the stored ones meanwhile.
tasks::Task<FirebaseApp> FirebaseBootstrap::RunInitialization(std::shared_ptr<mobile::IdentityService> service,
                                                               FirebaseBootstrapSettings settings) {
    try {
        Log::Info(Format("Starting Firebase initialization. Platform={0}, ", settings.Platform) +
                  "BundleId=" + settings.BundleId);
        // Thrown inside the coroutine, so a missing service reaches the caller as a faulted task,
        // like the other failures.
        if (!service) throw InvalidOperationException("No identity service is installed.");
        tasks::Task<mobile::DependencyStatus> check = service->CheckAndFixDependenciesAsync();
        mobile::DependencyStatus status = co_await check;
        Log::Info(Format("Firebase dependency status: {0}", status));
        if (status != mobile::DependencyStatus::Available)
            throw InvalidOperationException("Could not resolve Firebase dependencies: " + mobile::ToString(status));
        FirebaseApp app{service->Options(), service};
        Log::Info("Firebase Core initialized successfully.\nBundle ID: " + settings.BundleId +
                  "\nProject ID: " + app.Options.ProjectId + "\nFirebase App ID: " + app.Options.AppId);
        co_return app;
    } catch (...) {
        std::exception_ptr error = std::current_exception();
        Log::Error("Firebase Core initialization failed:\n" + ExceptionTypeName(error) + ": " + ExceptionMessage(error));
        // Rethrowing leaves the task faulted, which is what lets EnsureInitializedAsync start a
        // new run.
        throw;
    }
}

}  // namespace hs
