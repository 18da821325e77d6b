/*
 * Shows the loading overlay around room changes, preloads maps for the lobby and takes the player
 * back to the main menu. Both longer jobs work on a shared State instead of the presentation
 * object, so they can finish after it is destroyed. Lobby preparation is a coroutine on the owner
 * and can be stopped; the leave sequence is a task that runs to its end, passing over a failed or
 * late runner shutdown. Two fields of State tell whether each job is under way, and each job
 * clears its own field as its last step.
 */
#include "rooms/FusionRoomPresentation.h"
#include "rooms/IMapsPreload.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <utility>

#include "foundation/AudioManager.h"
#include "foundation/GameText.h"
#include "foundation/ToastManager.h"
#include "foundation/VibrationsManager.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/tasks/CancellationTokenSource.h"
#include "platform/tasks/Delay.h"
#include "platform/tasks/FireAndForget.h"
#include "platform/tasks/TaskCompletionSource.h"
#include "platform/tasks/WhenAny.h"

namespace hs {

// Shared with the routines and the leave sequence, which may outlive the
// presentation by a frame or two.
struct FusionRoomPresentation::State {
    // Owner and canvas are held as references that are looked up at each use, since either may be
    // destroyed while a routine still holds this state.
    engine::Ref<engine::Behaviour> owner;
    engine::Ref<LoadingCanvasHandler> loading;
    std::function<void()> prepareIntentionalLeave;
    std::function<tasks::Task<void>()> shutdownRunner;
    engine::CoroutineHandle lobbyPreparation;
    // Valid only while a leave sequence is waiting on something; later callers are given this same
    // task.
    tasks::Task<void> returnToMainMenuTask;

    void Show(const std::string& text) {
        if (LoadingCanvasHandler* l = loading.Get()) l->ShowLoading(text);
    }
    void SetMessage(const std::string& text) {
        if (LoadingCanvasHandler* l = loading.Get()) l->SetLoadingMessage(text);
    }
    void Hide(float delaySeconds) {
        if (LoadingCanvasHandler* l = loading.Get()) l->HideLoading(delaySeconds);
    }
    bool Visible() const {
        LoadingCanvasHandler* l = loading.Get();
        return l && l->gameObject()->activeInHierarchy();
    }
    // The handle is cleared even when the owner has gone, so IsPreparingLobby reports false
    // afterwards in either case.
    void StopLobbyPreparation() {
        if (engine::Behaviour* o = owner.Get(); o && lobbyPreparation.IsRunning()) o->StopCoroutine(lobbyPreparation);
        lobbyPreparation = {};
    }
};

namespace {

constexpr const char* ShutdownOperationName = "Runner shutdown for leaving the room";

std::string Describe(const std::exception_ptr& error) {
    return ExceptionTypeName(error) + ": " + ExceptionMessage(error);
}

engine::Coroutine LobbyPreparation(std::shared_ptr<FusionRoomPresentation::State> state) {
    state->SetMessage(GameText::Get("Loading_LoadingMaps"));
    // A room scene without maps has nothing to preload.
    if (IMapsPreload::Find() != nullptr) {
        // The maps object is looked up again on each poll, so the wait also ends if it disappears,
        // and no pointer is kept across frames.
        co_await engine::WaitUntil([] {
            IMapsPreload* maps = IMapsPreload::Find();
            return maps == nullptr || maps->IsInitialized();
        });
        if (IMapsPreload* maps = IMapsPreload::Find()) co_await maps->StartPreloadAllMapsLocal();
    }
    // If the overlay is already hidden, there is nothing to fade and the routine ends without the
    // extra half second.
    if (state->Visible()) {
        state->SetMessage(GameText::Get("Loading_Ready"));
        state->Hide(0.5f);
        // Waits as long as the hide delay, in real time, so the lobby counts as being prepared
        // until the overlay is due to go.
        co_await engine::WaitForSecondsRealtime(0.5);
    }
    state->lobbyPreparation = {};
}

// Awaits a task nobody else waits for any more, so that a late failure reaches the log.
// Cancellation is taken as a normal end.
tasks::Task<void> ObserveFaultRoutine(tasks::Task<void> task, std::string operationName) {
    try {
        co_await task;
    } catch (const OperationCanceledException&) {
    } catch (...) {
        Log::Error(Format("{0} later failed after timeout: {1}", operationName, Describe(std::current_exception())));
    }
}

// Leaves in a fixed order: prepare, optional delay, runner shutdown, main menu load, hide the
// overlay. Failures of the shutdown are handled inside, so the outer catch is for the other steps;
// both ways out hide the overlay and clear the stored task.
tasks::Task<void> LeaveSequence(std::shared_ptr<FusionRoomPresentation::State> state, float delaySeconds) {
    try {
        if (state->prepareIntentionalLeave) state->prepareIntentionalLeave();
        state->Show(GameText::Get("Loading_LeavingRoom"));
        if (delaySeconds > 0) {
            // Rounded to whole milliseconds, so 0.25 s becomes 250.
            int milliseconds = static_cast<int>(std::nearbyint(static_cast<double>(delaySeconds) * 1000.0));
            co_await tasks::Delay(milliseconds);
        }

        // Declared outside the inner try because the task is needed again after a timeout.
        tasks::Task<void> shutdown;
        // Stays true when the shutdown throws: that failure is logged in the catch and needs no
        // observer.
        bool finished = true;
        // A shutdown that failed has still let go of the room: going on to
        // the main menu is the only way out for the player.
        try {
            if (state->shutdownRunner) shutdown = state->shutdownRunner();
            // Without a shutdown callback the task is invalid, which counts as finished at once.
            finished = co_await FusionRoomPresentation::WaitForTaskOrTimeout(
                shutdown, FusionRoomPresentation::RunnerShutdownTimeoutMilliseconds, ShutdownOperationName);
        } catch (...) {
            Log::Error(Format("[FusionRoomPresentation] {0} failed; loading the main menu anyway. {1}",
                              ShutdownOperationName, Describe(std::current_exception())));
        }
        // After a timeout the shutdown is still running while the menu loads, so its outcome is
        // watched separately.
        if (!finished) FusionRoomPresentation::ObserveFault(shutdown, ShutdownOperationName);

        state->SetMessage(GameText::Get("Loading_LoadingMainMenu"));
        std::shared_ptr<engine::AsyncOperation> load =
            engine::SceneManager::LoadSceneAsync(FusionRoomPresentation::MainMenuSceneName);
        if (!load) {
            Log::Warning("Could not start loading MainMenu. Trying synchronous fallback.");
            FusionRoomPresentation::TryLoadMainMenuSynchronously();
        } else {
            bool loaded =
                co_await FusionRoomPresentation::WaitForSceneLoad(load, FusionRoomPresentation::MainMenuLoadTimeoutMilliseconds);
            if (!loaded) {
                Log::Warning("MainMenu did not finish loading before timeout. Trying synchronous fallback.");
                FusionRoomPresentation::TryLoadMainMenuSynchronously();
            }
        }
        state->Hide(0.25f);
    } catch (...) {
        Log::Exception(std::current_exception(), "[FusionRoomPresentation] Returning to the main menu failed");
        state->Hide(1.5f);
    }
    state->returnToMainMenuTask = {};
}

}  // namespace

FusionRoomPresentation::FusionRoomPresentation(engine::Behaviour* owner, LoadingCanvasHandler* loading,
                                               std::function<void()> prepareIntentionalLeave,
                                               std::function<tasks::Task<void>()> shutdownRunner)
    : state_(std::make_shared<State>()) {
    state_->owner = owner;
    state_->loading = loading;
    state_->prepareIntentionalLeave = std::move(prepareIntentionalLeave);
    state_->shutdownRunner = std::move(shutdownRunner);
}

// Stops only the lobby preparation. A leave sequence under way holds its own share of the state
// and goes on to the main menu.
FusionRoomPresentation::~FusionRoomPresentation() { Dispose(); }

void FusionRoomPresentation::ShowLoading(const std::string& text) { state_->Show(text); }
void FusionRoomPresentation::SetLoadingMessage(const std::string& text) { state_->SetMessage(text); }
void FusionRoomPresentation::HideLoading(float delaySeconds) { state_->Hide(delaySeconds); }
bool FusionRoomPresentation::IsLoadingVisible() const { return state_->Visible(); }

void FusionRoomPresentation::BeginLobbyPreparation() {
    // Ends an earlier run first, so two preparations never drive the overlay together.
    state_->StopLobbyPreparation();
    engine::Behaviour* owner = state_->owner.Get();
    if (!owner) return;
    // Stored before the first step runs, which may already end the routine.
    state_->lobbyPreparation = {};
    engine::CoroutineHandle handle = owner->StartCoroutine(LobbyPreparation(state_));
    // With no maps in the scene and the overlay hidden, the routine has nothing to wait for and is
    // over by now; keeping its handle would undo the clearing it did itself.
    if (handle.IsRunning()) state_->lobbyPreparation = handle;
}

bool FusionRoomPresentation::IsPreparingLobby() const { return state_->lobbyPreparation.IsRunning(); }

void FusionRoomPresentation::Reset() { state_->StopLobbyPreparation(); }

void FusionRoomPresentation::Dispose() { state_->StopLobbyPreparation(); }

tasks::Task<void> FusionRoomPresentation::ReturnToMainMenu(float delaySeconds) {
    // A second call joins the sequence in progress, and its own delay is ignored.
    if (IsReturningToMainMenu()) return state_->returnToMainMenuTask;
    tasks::Task<void> task = LeaveSequence(state_, delaySeconds);
    // A sequence that ended without waiting has already forgotten itself.
    state_->returnToMainMenuTask = task.IsCompleted() ? tasks::Task<void>() : task;
    return task;
}

bool FusionRoomPresentation::IsReturningToMainMenu() const {
    return state_->returnToMainMenuTask.IsValid() && !state_->returnToMainMenuTask.IsCompleted();
}

void FusionRoomPresentation::ShowRoomRecoveryFailure(std::string_view key) {
    if (ToastManager* toasts = ToastManager::Instance()) toasts->ShowToastError(GameText::Get(key));
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayUISound(AudioManager::UISounds::Failure);
    if (VibrationsManager* haptics = VibrationsManager::Instance()) haptics->Play(HapticPreset::Failure);
}

// Gives true when the task ends in time and false on a timeout, which leaves the task running. A
// task that fails in time rethrows here, so callers must be ready for both.
tasks::Task<bool> FusionRoomPresentation::WaitForTaskOrTimeout(tasks::Task<void> task, int milliseconds,
                                                               std::string operationName) {
    if (!task.IsValid()) co_return true;
    tasks::CancellationTokenSource stopDelay;
    tasks::Task<void> delay = tasks::Delay(milliseconds, stopDelay.Token());
    tasks::Task<tasks::Task<void>> race = tasks::WhenAny(task, delay);
    tasks::Task<void> winner = co_await race;
    // WhenAny yields whichever task ended first, so comparing it with the original tells a finish
    // from a timeout.
    if (winner != task) {
        Log::Warning(Format("{0} timed out after {1} ms.", operationName, milliseconds));
        co_return false;
    }
    // Ends the delay early, so it does not run on for the rest of the timeout.
    stopDelay.Cancel();
    // The task has already ended; awaiting it passes on its exception, which WhenAny's result
    // alone would not show.
    co_await task;
    co_return true;
}

tasks::Task<bool> FusionRoomPresentation::WaitForSceneLoad(std::shared_ptr<engine::AsyncOperation> load,
                                                           int milliseconds) {
    engine::World& world = engine::World::Current();
    // Milliseconds become seconds on the real-time clock: 1500 ms gives a deadline 1.5 s from now.
    double deadline = world.RealtimeSinceStartup() + milliseconds / 1000.0;
    while (true) {
        // Completion is tested before the deadline, so a load that is done on the very frame the
        // time runs out still counts, and a timeout of zero still gets one check.
        if (load->isDone()) co_return true;
        if (world.RealtimeSinceStartup() >= deadline) co_return false;
        co_await tasks::NextFrame();
    }
}

// Last resort when the asynchronous load could not start or took too long. Exceptions are logged
// and kept here, so the leave sequence still goes on to hide the overlay.
void FusionRoomPresentation::TryLoadMainMenuSynchronously() {
    try {
        engine::SceneManager::LoadScene(MainMenuSceneName);
    } catch (...) {
        Log::Exception(std::current_exception(), "[FusionRoomPresentation] Loading MainMenu failed");
    }
}

void FusionRoomPresentation::ObserveFault(tasks::Task<void> task, std::string operationName) {
    // An invalid task has no outcome to await.
    if (!task.IsValid()) return;
    tasks::FireAndForget(ObserveFaultRoutine(std::move(task), std::move(operationName)), "Observing a task");
}

}  // namespace hs
