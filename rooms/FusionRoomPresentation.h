#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Scene.h"
#include "platform/tasks/Task.h"
#include "rooms/LoadingCanvasHandler.h"

namespace hs {

// The visible side of the rooms: the loading overlay, the lobby's
// preparation once the room scene has loaded, and the one sequence that
// leaves a room and brings back the main menu. Owned by the room flow.
class FusionRoomPresentation {
public:
    static constexpr std::string_view MainMenuSceneName = "MainMenu";
    static constexpr int RunnerShutdownTimeoutMilliseconds = 10000;
    static constexpr int MainMenuLoadTimeoutMilliseconds = 15000;

    // `owner` runs the timed routines; `loading` may be missing, and then
    // every overlay step is skipped. `shutdownRunner` gives the serialised
    // runner shutdown of a leave.
    FusionRoomPresentation(engine::Behaviour* owner, LoadingCanvasHandler* loading,
                           std::function<void()> prepareIntentionalLeave,
                           std::function<tasks::Task<void>()> shutdownRunner);
    ~FusionRoomPresentation();
    FusionRoomPresentation(const FusionRoomPresentation&) = delete;
    FusionRoomPresentation& operator=(const FusionRoomPresentation&) = delete;

    void ShowLoading(const std::string& text);
    void SetLoadingMessage(const std::string& text);
    void HideLoading(float delaySeconds);
    bool IsLoadingVisible() const;

    // Stops a running preparation and starts a new one on the owner.
    void BeginLobbyPreparation();
    bool IsPreparingLobby() const;
    // Stops the lobby preparation.
    void Reset();
    void Dispose();

    // Single flight: a request while a leave runs gets that leave's task
    // (and its delay is dropped). The task never faults.
    tasks::Task<void> ReturnToMainMenu(float delaySeconds);
    bool IsReturningToMainMenu() const;

    // An error toast of the key's text, the failure sound and haptic, each
    // where its service exists.
    void ShowRoomRecoveryFailure(std::string_view key);

    // True when `task` ended first (its fault is passed on); false, with a
    // warning, when the time ran out first. The task keeps running.
    static tasks::Task<bool> WaitForTaskOrTimeout(tasks::Task<void> task, int milliseconds, std::string operationName);
    // Polls the load each frame until it is done (true) or the deadline in
    // real time has passed (false).
    static tasks::Task<bool> WaitForSceneLoad(std::shared_ptr<engine::AsyncOperation> load, int milliseconds);
    static void TryLoadMainMenuSynchronously();
    // Logs a later fault of a task nobody waits for any more.
    static void ObserveFault(tasks::Task<void> task, std::string operationName);

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace hs
