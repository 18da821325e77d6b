/*
 * Steps a simulated world by hand to check how a FusionRoomPresentation shows and hides the
 * loading overlay, leaves a room for the main menu, copes with failures and reports a failed
 * recovery. The fixture passes in a prepare and a shutdown callback that both write to one
 * journal, and the shutdown stays pending until a test ends its source. A typical leave test calls
 * ReturnToMainMenu, steps frames, ends the shutdown, steps again, then reads the overlay, the log
 * and the number of main menu loads. Simulated time moves with the stepped frames, so delays are
 * bracketed by one check just before and one just after.
 */
#include "rooms/FusionRoomPresentation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/GameText.h"
#include "foundation/AudioManager.h"
#include "foundation/ToastManager.h"
#include "foundation/ToastMessage.h"
#include "foundation/VibrationsManager.h"
#include "platform/mobile/HapticServiceHeadless.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/tasks/TaskCompletionSource.h"
#include "platform/ui/Label.h"
#include "rooms/LoadingCanvasHandler.h"
#include "tests/rooms/RoomFlowTestObjects.h"

namespace hs {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// A kept owner with the overlay under it, as the main menu builds them, a
// room scene to leave and a main menu to come back to. The runner shutdown
// is a source the test ends.
class PresentationTest : public ::testing::Test {
protected:
    PresentationTest() {
        test::LoadRuntimeText(world);
        // Both scenes must be registered before Room is loaded. The MainMenu builder does nothing
        // but count, so mainMenuLoads tells how often a leave really got there.
        world.RegisterScene("MainMenu", 0, [this](engine::Scene&) { ++mainMenuLoads; });
        world.RegisterScene("Room", 1, [](engine::Scene&) {});
        world.LoadScene("Room");
        test::FlowObjects objects(world);
        owner = objects.owner;
        overlay = objects.overlay;
        label = objects.label;

        presentation = std::make_unique<FusionRoomPresentation>(
            owner, overlay, [this] { journal.push_back("prepare"); },
            [this] {
                journal.push_back("shutdown");
                // The delay test measures from its request to this moment, so the time is taken
                // before the pending task is handed back.
                shutdownAt = world.RealtimeSinceStartup();
                return shutdown.Task();
            });
    }

    void Frame(double seconds = kFrame) { sim.Step(seconds); }
    void Frames(int count, double seconds = kFrame) {
        for (int i = 0; i < count; ++i) Frame(seconds);
    }
    // Reads the overlay object itself, not the presentation's own answer, so a parent that is
    // switched off also counts as hidden.
    bool Visible() const { return overlay->gameObject()->activeInHierarchy(); }
    std::string Text() const { return label->text(); }
    static std::string Key(const char* key) { return GameText::Get(key); }

    engine::testing::Sim sim;
    engine::World& world = sim.AddWorld("phone");
    engine::WorldScope scope{world};
    LogCapture log;
    test::FlowOwner* owner = nullptr;
    LoadingCanvasHandler* overlay = nullptr;
    ui::Label* label = nullptr;
    int mainMenuLoads = 0;
    std::vector<std::string> journal;
    double shutdownAt = -1;
    tasks::TaskCompletionSource<void> shutdown;
    // Declared last so that it is destroyed first: its callbacks capture the fixture and write to
    // the journal and the shutdown source above.
    std::unique_ptr<FusionRoomPresentation> presentation;
};

TEST_F(PresentationTest, OverlayShowsTextAndHidesAtOnceOrLater) {
    presentation->ShowLoading("Working");
    EXPECT_TRUE(presentation->IsLoadingVisible());
    EXPECT_EQ(Text(), "Working");

    presentation->SetLoadingMessage("Still working");
    EXPECT_EQ(Text(), "Still working");

    // A pending delayed hide is overtaken by an immediate one.
    presentation->HideLoading(2);
    // No frame is stepped before the check, so a zero delay has to hide within the call itself.
    presentation->HideLoading(0);
    EXPECT_FALSE(presentation->IsLoadingVisible());

    // A show during a delayed hide cancels it.
    presentation->ShowLoading("Again");
    presentation->HideLoading(2);
    // One second of the two has passed when the overlay is shown again. The three seconds after
    // that run well past the old deadline, so a hide that had survived would show up here.
    Frames(10, 0.1);
    presentation->ShowLoading("Back");
    Frames(30, 0.1);
    EXPECT_TRUE(presentation->IsLoadingVisible());

    // The delay is in scaled time: nothing happens while the game is paused.
    presentation->HideLoading(0.5f);
    world.time().timeScale = 0;
    // Ten frames make one real second, twice the delay, yet none of it counts at time scale 0. The
    // later six frames make 0.6 s, just over the 0.5 s asked for.
    Frames(10, 0.1);
    EXPECT_TRUE(presentation->IsLoadingVisible());
    world.time().timeScale = 1;
    Frames(6, 0.1);
    EXPECT_FALSE(presentation->IsLoadingVisible());
    EXPECT_FALSE(overlay->HasPendingHide());
}

TEST_F(PresentationTest, WithoutAnOverlayEveryOverlayStepIsSkipped) {
    FusionRoomPresentation bare(owner, nullptr, {}, [] { return tasks::CompletedTask(); });
    bare.ShowLoading("x");
    bare.HideLoading(1);
    EXPECT_FALSE(bare.IsLoadingVisible());

    // The shutdown task is already complete and the prepare callback is empty, so three frames are
    // enough for the whole leave.
    tasks::Task<void> leave = bare.ReturnToMainMenu(0);
    Frames(3);
    EXPECT_TRUE(leave.IsCompletedSuccessfully());
    EXPECT_EQ(mainMenuLoads, 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(PresentationTest, LeavingShutsDownThenLoadsTheMainMenuAndHides) {
    presentation->ShowLoading("In the room");
    tasks::Task<void> first = presentation->ReturnToMainMenu(0);
    // With a zero delay both callbacks run inside the call, before any frame, and in this order.
    EXPECT_EQ(journal, (std::vector<std::string>{"prepare", "shutdown"}));
    EXPECT_EQ(Text(), Key("Loading_LeavingRoom"));
    EXPECT_TRUE(presentation->IsReturningToMainMenu());

    // A second request (a host-left message, say) joins the first.
    tasks::Task<void> second = presentation->ReturnToMainMenu(3);
    // Equal tasks mean one shared sequence. The 3 second delay of the second call has no effect,
    // and the journal still holds two entries at the end.
    EXPECT_TRUE(first == second);

    Frame();
    shutdown.SetResult();
    Frames(2);
    EXPECT_EQ(mainMenuLoads, 1);
    EXPECT_EQ(Text(), Key("Loading_LoadingMainMenu"));
    EXPECT_TRUE(first.IsCompletedSuccessfully());
    EXPECT_FALSE(presentation->IsReturningToMainMenu());
    EXPECT_EQ(journal.size(), 2u);

    // The overlay outlives the room scene and hides a quarter second later.
    EXPECT_TRUE(Visible());
    // The hide is due after 0.25 s: 0.2 s falls short of it, and the next 0.1 s brings the total
    // to 0.3 s.
    Frame(0.2);
    EXPECT_TRUE(Visible());
    Frame(0.1);
    EXPECT_FALSE(Visible());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    // The next leave is a new sequence.
    tasks::Task<void> third = presentation->ReturnToMainMenu(0);
    EXPECT_FALSE(third == first);
    // The source was already completed above, so this shutdown does not wait. Two more entries
    // show that both callbacks ran again.
    EXPECT_EQ(journal.size(), 4u);
}

TEST_F(PresentationTest, TheDelayBeforeTheShutdownIsRoundedHalfToEven) {
    struct Case {
        float delay;
        double expectedMs;
    };
    // 0.0625 s is 62.5 ms and goes down to the even 62; 0.1875 s is 187.5 ms and goes up to the
    // even 188. Both are exact as floats, so they are true ties. A negative delay counts as zero.
    for (const Case& c : {Case{0.25f, 250}, Case{0.0625f, 62}, Case{0.1875f, 188}, Case{0, 0}, Case{-1, 0}}) {
        journal.clear();
        shutdownAt = -1;
        double start = world.RealtimeSinceStartup();
        tasks::Task<void> leave = presentation->ReturnToMainMenu(c.delay);
        // The leave is prepared before the wait.
        ASSERT_FALSE(journal.empty()) << c.delay;
        EXPECT_EQ(journal.front(), "prepare");
        // Frames of 1 ms are fine enough to tell 62 from 63. The cap of 400 lies above the longest
        // delay, so a shutdown that never comes leaves shutdownAt at -1 and fails the check below
        // instead of looping for good.
        for (int i = 0; i < 400 && shutdownAt < 0; ++i) Frame(0.001);
        EXPECT_NEAR((shutdownAt - start) * 1000.0, c.expectedMs, 0.5) << c.delay;

        shutdown.SetResult();
        Frames(3);
        EXPECT_TRUE(leave.IsCompletedSuccessfully());
        // A completed source cannot be completed again, and its finished task would let the next
        // leave pass without waiting. The callback reads the member on each call, so it picks up
        // the new one.
        shutdown = {};
    }
}

TEST_F(PresentationTest, AShutdownThatNeverEndsStillBringsTheMainMenuAfterTenSeconds) {
    presentation->ReturnToMainMenu(0);
    // Nine seconds are inside the limit; the tenth one-second frame reaches it, and the text
    // changes in that same frame.
    Frames(9, 1.0);
    EXPECT_EQ(Text(), Key("Loading_LeavingRoom"));
    EXPECT_EQ(mainMenuLoads, 0);
    Frame(1.0);
    EXPECT_EQ(Text(), Key("Loading_LoadingMainMenu"));
    EXPECT_EQ(log.Count(LogLevel::Warning, "timed out after 10000 ms."), 1);
    Frames(3);
    EXPECT_EQ(mainMenuLoads, 1);
    Frame(0.3);
    EXPECT_FALSE(Visible());

    // Its later fault is logged once, as such.
    shutdown.SetException(std::make_exception_ptr(InvalidOperationException("runner lost")));
    Frames(2);
    EXPECT_EQ(log.Count(LogLevel::Error, "later failed after timeout: InvalidOperationException: runner lost"), 1);
    // The total is one as well, so the timeout itself is a warning and adds no error.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(PresentationTest, AFailedShutdownStillEndsInTheMainMenuWithTheOverlayHidden) {
    presentation->ReturnToMainMenu(0);
    Frame();
    shutdown.SetException(std::make_exception_ptr(InvalidOperationException("busy")));
    Frames(3);
    EXPECT_EQ(mainMenuLoads, 1);
    // The fault is logged and not passed on; the leave carries on to the scene load just as after
    // a good shutdown.
    EXPECT_EQ(log.Count(LogLevel::Error, "InvalidOperationException: busy"), 1);
    EXPECT_FALSE(presentation->IsReturningToMainMenu());
    Frame(0.3);
    EXPECT_FALSE(Visible());

    // So does a shutdown that throws before giving a task.
    FusionRoomPresentation throwing(owner, overlay, {}, []() -> tasks::Task<void> {
        // The lambda names its return type because a body that only throws would otherwise be
        // deduced to return void and not fit the callback.
        throw InvalidOperationException("no runner object");
    });
    throwing.ReturnToMainMenu(0);
    Frames(3);
    EXPECT_EQ(mainMenuLoads, 2);
    EXPECT_EQ(log.Count(LogLevel::Error, "InvalidOperationException: no runner object"), 1);
    Frame(0.3);
    EXPECT_FALSE(Visible());
}

TEST_F(PresentationTest, AnyOtherFailureIsLoggedAndHidesAfterOneAndAHalfSeconds) {
    FusionRoomPresentation failing(owner, overlay, [] { throw InvalidOperationException("no record"); },
                                   [] { return tasks::CompletedTask(); });
    overlay->ShowLoading("In the room");
    tasks::Task<void> leave = failing.ReturnToMainMenu(0);
    // The prepare callback throws inside the call, so the task comes back finished. It ends as a
    // success: the failure goes to the log, not to the caller, and no main menu load follows.
    EXPECT_TRUE(leave.IsCompletedSuccessfully());
    EXPECT_FALSE(failing.IsReturningToMainMenu());
    EXPECT_EQ(log.Count(LogLevel::Exception, "no record"), 1);
    // 1.4 s in, the overlay is still up so the player can read it; at 1.6 s the 1.5 s delay has
    // run out.
    Frames(14, 0.1);
    EXPECT_TRUE(Visible());
    Frames(2, 0.1);
    EXPECT_FALSE(Visible());
    EXPECT_EQ(mainMenuLoads, 0);
}

TEST_F(PresentationTest, AMainMenuThatCannotBeginLoadingFallsBackToASynchronousLoad) {
    engine::World& other = sim.AddWorld("bare");
    // This second world has no scenes registered, so an asynchronous load of MainMenu cannot
    // start. The scope makes it the current world, and it needs its own log capture because the
    // fixture's listens elsewhere.
    engine::WorldScope otherScope(other);
    LogCapture otherLog(other.logger());
    FusionRoomPresentation bare(nullptr, nullptr, {}, [] { return tasks::CompletedTask(); });
    tasks::Task<void> leave = bare.ReturnToMainMenu(0);
    EXPECT_TRUE(leave.IsCompletedSuccessfully());
    EXPECT_EQ(otherLog.Count(LogLevel::Warning, "Could not start loading MainMenu. Trying synchronous fallback."), 1);
}

TEST_F(PresentationTest, ASceneLoadIsWaitedForUntilItsDeadline) {
    // Nothing drives this operation, so it never finishes and the deadline alone can end the wait.
    // At 14 s it is still pending; at 16 s, past the 15000 ms, the answer is false.
    auto never = std::make_shared<engine::AsyncOperation>();
    tasks::Task<bool> waiting = FusionRoomPresentation::WaitForSceneLoad(never, 15000);
    Frames(14, 1.0);
    EXPECT_FALSE(waiting.IsCompleted());
    Frames(2, 1.0);
    ASSERT_TRUE(waiting.IsCompleted());
    EXPECT_FALSE(waiting.Result());

    tasks::Task<bool> loading = FusionRoomPresentation::WaitForSceneLoad(world.LoadSceneAsync("MainMenu"), 15000);
    Frames(2);
    ASSERT_TRUE(loading.IsCompleted());
    EXPECT_TRUE(loading.Result());
}

TEST_F(PresentationTest, LobbyPreparationEndsOnReadyOnlyWhenTheOverlayIsUp) {
    presentation->ShowLoading("Preparing");
    presentation->BeginLobbyPreparation();
    EXPECT_EQ(Text(), Key("Loading_Ready"));
    EXPECT_TRUE(presentation->IsPreparingLobby());
    // The ready text stays for a moment: the overlay is still up after 0.4 s and gone after 0.6 s,
    // and the preparation ends with it.
    Frames(4, 0.1);
    EXPECT_TRUE(Visible());
    Frames(2, 0.1);
    EXPECT_FALSE(Visible());
    EXPECT_FALSE(presentation->IsPreparingLobby());

    // The overlay is hidden now. Emptying the label first makes sure that the text read next was
    // set by this call, which stops at the maps text and ends at once.
    label->SetText("");
    presentation->BeginLobbyPreparation();
    EXPECT_EQ(Text(), Key("Loading_LoadingMaps"));
    EXPECT_FALSE(presentation->IsPreparingLobby());

    // A runner reset stops a running preparation.
    presentation->ShowLoading("Preparing");
    presentation->BeginLobbyPreparation();
    presentation->Reset();
    EXPECT_FALSE(presentation->IsPreparingLobby());
}

TEST_F(PresentationTest, ARecoveryFailureGivesAToastTheFailureSoundAndHaptic) {
    presentation->ShowRoomRecoveryFailure("Loading_ConnectionLost");  // no services yet: nothing happens

    engine::GameObject* services = world.CreateGameObject("Services");
    ToastManager* toasts = services->AddComponent<ToastManager>();
    std::vector<std::string> shown;
    // The template stands in for the toast prefab. It has to add a ToastMessage, and it notes each
    // toast that is built from it.
    toasts->_errorToast = engine::ObjectTemplate{"Error", [&shown](engine::GameObject& go) {
                                                     go.AddComponent<ToastMessage>();
                                                     shown.push_back("error");
                                                 }};
    toasts->_toastParent = services->transform();
    engine::GameObject* audioObject = world.CreateGameObject("Audio");
    // The object is inactive while the component is added, so its start-up waits until the failure
    // clip is set. Activating it earlier would leave no "failure" source to look up below.
    audioObject->SetActive(false);
    auto* audio = audioObject->AddComponent<AudioManager>();
    audio->failure = {"failure", std::make_shared<media::AudioClip>("Failure", 1.0f)};
    audioObject->SetActive(true);
    world.CreateGameObject("Haptics")->AddComponent<VibrationsManager>();

    presentation->ShowRoomRecoveryFailure("Loading_ConnectionLost");
    // A single entry also shows that the earlier call, made before the services existed, was
    // dropped and not kept for later.
    EXPECT_EQ(shown, (std::vector<std::string>{"error"}));
    EXPECT_TRUE(audio->audioSources.at("failure")->isPlaying());
    EXPECT_EQ(mobile::HapticServiceHeadless::Of(world).presetsPlayed(),
              (std::vector<mobile::HapticPreset>{mobile::HapticPreset::Failure}));
}

}  // namespace
}  // namespace hs
