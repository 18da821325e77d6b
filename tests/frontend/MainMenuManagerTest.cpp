/*
 * Builds the main menu by hand in a test world and checks which panels it shows, what its links
 * and share action send out, and how account deletion ends. Deletion runs in stages: the identity
 * service is asked, then a success signs out, wipes the preferences, waits for the network runner
 * to shut down, destroys the persistent roots that hold a runner and loads the Refresh scene. The
 * fakes hand out tasks that stay pending until a test answers them, so each stage can be stopped,
 * failed or let through. The fixture prepares scenes, toasts, text and identity before any menu is
 * built.
 */
#include "frontend/MainMenuManager.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/GameText.h"
#include "foundation/ToastManager.h"
#include "foundation/ToastMessage.h"
#include "platform/core/Exception.h"
#include "platform/locale/LocalizationSettings.h"
#include "platform/mobile/ShareServiceHeadless.h"
#include "platform/net/NetworkRunner.h"
#include "platform/tasks/TaskCompletionSource.h"
#include "rooms/FirebaseBootstrap.h"
#include "tests/foundation/AppsFlyerTestWorld.h"

namespace hs {
namespace {

// An identity service whose account deletion the test answers.
class FakeIdentity final : public mobile::IdentityService {
public:
    // No value means nobody is signed in, in which case CurrentUser returns nothing. SignOut
    // clears it, so a sign-out also changes what later calls see.
    std::optional<std::string> user;
    int signOuts = 0;
    // One entry is added for each deletion asked for, so the size doubles as a call count. The
    // pointers keep each source at a fixed address while the vector grows.
    std::vector<std::unique_ptr<tasks::TaskCompletionSource<void>>> deletions;

    tasks::Task<mobile::DependencyStatus> CheckAndFixDependenciesAsync() override {
        return tasks::FromResult(mobile::DependencyStatus::Available);
    }
    mobile::IdentityAppOptions Options() const override { return {"p", "a"}; }
    std::optional<mobile::IdentityUser> CurrentUser() const override {
        if (!user) return std::nullopt;
        // The user object takes a service it may change, while this method is const, so the const
        // has to be cast away.
        return mobile::IdentityUser(*user, const_cast<FakeIdentity&>(*this));
    }
    tasks::Task<mobile::SignInResult> SignInAnonymouslyAsync() override { return tasks::FromResult(mobile::SignInResult{}); }
    void SignOut() override {
        ++signOuts;
        user.reset();
    }
    tasks::Task<std::string> GetTokenAsync(const std::string&, bool) override { return tasks::FromResult(std::string()); }
    tasks::Task<void> DeleteUserAsync(const std::string&) override {
        // The task stays pending until the test completes the stored source, which allows
        // cancelled, failed and successful answers through one path.
        deletions.push_back(std::make_unique<tasks::TaskCompletionSource<void>>());
        return deletions.back()->Task();
    }
};

// Copies made from the template carry its name with "(Clone)" added, which is how the tests tell
// an error toast from a success toast.
engine::ObjectTemplate ToastTemplate(const std::string& name) {
    return engine::ObjectTemplate(name, [](engine::GameObject& root) {
        auto* toast = root.AddComponent<ToastMessage>();
        toast->_messageText = engine::World::Current().CreateGameObject("Text", root.transform())->AddComponent<ui::Label>();
        toast->animationLength = 100;  // stays while the test reads it
    });
}

class MainMenuManagerTest : public AppsFlyerTestWorld {
protected:
    // The order matters: scenes are registered before one is loaded, and the Menu scene is current
    // before objects are made in it. The closing frame lets the started identity set-up settle.
    MainMenuManagerTest() {
        world.application().productName = "Hide Seek";
        world.application().version = "1.4.2";
        world.application().identifier = "com.hideseek.game";
        world.RegisterScene("Menu", -1, [](engine::Scene&) {});
        world.RegisterScene("Refresh", -1, [](engine::Scene&) {});
        world.LoadScene("Menu");
        BuildToasts();
        SelectEnglishGreeting();
        FirebaseBootstrap::Install(identity);
        (void)FirebaseBootstrap::EnsureInitializedAsync();
        Frame();
    }

    void SelectEnglishGreeting() {
        auto provider = std::make_shared<locale::LocalesProvider>();
        provider->AddLocale(locale::MakeLocale("en"));
        locale::LocalizationSettings& settings = locale::LocalizationSettings::Of(world);
        settings.SetAvailableLocales(provider);
        locale::StringTable table{std::string(GameText::RuntimeTextTable)};
        // The entry gives the greeting a known wording, so the user name Nour must come out as
        // "Hello, Nour!" in the title.
        table.AddEntry("en", "Username_Label", "Hello, {0}!");
        settings.AddTable(table);
        settings.SetSelectedLocale(provider->GetLocale(locale::LocaleIdentifier("en")));
    }

    void BuildToasts() {
        engine::GameObject* object = world.CreateGameObject("ToastManager");
        auto* toasts = object->AddComponent<ToastManager>();
        // These four slots get the same template, so a toast named Error can come from any of
        // them, while a success has a name of its own.
        for (auto* t : {&toasts->_normalToast, &toasts->_gameplayToast, &toasts->_errorToast, &toasts->_message})
            *t = ToastTemplate("Error");
        toasts->_successToast = ToastTemplate("Success");
        toasts->_toastParent = world.CreateGameObject("Toasts", object->transform())->transform();
        toasts->_buriedMessage = world.CreateGameObject("Buried", object->transform())->AddComponent<ui::Label>();
    }

    // Records the panel as well, because Shown reports names in the order in which they were made
    // here.
    engine::GameObject* Panel(const char* name) {
        engine::GameObject* panel = world.CreateGameObject(name);
        panels.push_back(panel);
        return panel;
    }

    // The menu as the scene holds it; every panel starts shown, so the
    // start-up must hide the ones it does not want.
    void BuildMenu(bool withUserNames = true) {
        engine::GameObject* object = world.CreateGameObject("Menu");
        // The object stays inactive while its fields are filled, so the components start up with
        // everything in place. Activating it at the end is what runs the start-up under test.
        object->SetActive(false);
        if (withUserNames) {
            names = object->AddComponent<UserNameManager>();
            names->welcomePanel = Panel("Welcome");
            names->editPanel = Panel("Edit");
            names->titleText = world.CreateGameObject("Title")->AddComponent<ui::Label>();
            names->welcomeInputField = world.CreateGameObject("WelcomeInput")->AddComponent<ui::InputField>();
        }
        menu = object->AddComponent<MainMenuManager>();
        menu->m_MainPanel = Panel("Main");
        menu->m_CreateRoomPanel = Panel("Create");
        menu->m_JoinRoomPanel = Panel("Join");
        menu->m_SettingsPanel = Panel("Settings");
        menu->m_TermsPanel = Panel("Terms");
        menu->Title_GameVersion = world.CreateGameObject("Version")->AddComponent<ui::Label>();
        menu->privacyPolicyUrl = "https://legal.test/privacy";
        menu->termsOfServiceUrl = "https://legal.test/terms";
        // Both components share one main panel, and a menu built without user names has nothing to
        // link.
        if (names) names->mainPanel = menu->m_MainPanel;
        object->SetActive(true);
    }

    // The names of the panels shown, in the order they were made.
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (engine::GameObject* panel : panels)
            if (panel->activeSelf()) out.push_back(panel->name());
        return out;
    }

    std::vector<std::string> Toasts() {
        std::vector<std::string> out;
        // Finds the toasts alive right now, so one left from an earlier step would be listed too.
        for (ToastMessage* toast : world.FindObjectsOfType<ToastMessage>())
            out.push_back(toast->gameObject()->name() + ": " + toast->_messageText->text());
        return out;
    }

    void Frame() { sim.Step(1.0 / 60.0); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    engine::PlayerPrefs& prefs() { return world.playerPrefs(); }

    std::shared_ptr<FakeIdentity> identity = std::make_shared<FakeIdentity>();
    std::vector<engine::GameObject*> panels;
    UserNameManager* names = nullptr;
    MainMenuManager* menu = nullptr;
};

TEST_F(MainMenuManagerTest, TheFirstPanelFollowsTheTermsTheWelcomeAndTheUserNames) {
    struct Case {
        bool terms;
        // When this is set the welcome counts as done: with the terms accepted, a set flag leads
        // to Main and an unset one to Welcome.
        bool firstTime;
        bool userNames;
        std::vector<std::string> shown;
    };
    // Unaccepted terms win whatever the other two say. The welcome also needs the user names
    // component, so without it the accepted terms lead straight to Main.
    const Case cases[] = {
        {false, false, true, {"Terms"}},  {false, true, true, {"Terms"}},  {true, false, true, {"Welcome"}},
        {true, false, false, {"Main"}},   {true, true, true, {"Main"}},    {false, false, false, {"Terms"}},
    };
    for (const Case& c : cases) {
        prefs().DeleteAll();
        prefs().SetString("UserName", "Nour");
        if (c.terms) prefs().SetInt("Terms", 1);
        if (c.firstTime) prefs().SetInt("FirstTime", 1);
        panels.clear();
        // BuildMenu leaves this pointer alone when it adds no user names, so one kept from the
        // case before would be linked to the new menu.
        names = nullptr;
        BuildMenu(c.userNames);
        EXPECT_EQ(Shown(), c.shown) << c.terms << c.firstTime << c.userNames;
        // The loop does not destroy the menu of the case before, so this also shows that the
        // newest menu takes over as the instance.
        EXPECT_EQ(MainMenuManager::Instance(), menu);
        if (c.userNames && c.shown == std::vector<std::string>{"Main"}) {
            EXPECT_EQ(names->titleText->text(), "Hello, Nour!");
        }
        if (c.userNames && c.shown == std::vector<std::string>{"Welcome"}) {
            EXPECT_EQ(names->welcomeInputField->text(), "Nour");
        }
    }
}

TEST_F(MainMenuManagerTest, AgreeingToTheTermsSavesThemAndOpensTheWelcomeOrTheMainPanel) {
    for (bool firstTime : {false, true}) {
        prefs().DeleteAll();
        prefs().SetString("UserName", "Omar");
        if (firstTime) prefs().SetInt("FirstTime", 1);
        panels.clear();
        BuildMenu();
        ASSERT_EQ(Shown(), std::vector<std::string>{"Terms"});
        menu->OnClick_Agree();
        EXPECT_EQ(prefs().GetInt("Terms"), 1);
        // The value read above could still be waiting in memory, so the dirty flag shows that it
        // was also written out.
        EXPECT_FALSE(prefs().IsDirty()) << "saved at once";
        EXPECT_EQ(Shown(), std::vector<std::string>{firstTime ? "Main" : "Welcome"});
        if (firstTime) {
            EXPECT_EQ(names->titleText->text(), "Hello, Omar!");
        }
    }
}

TEST_F(MainMenuManagerTest, RoomPanelsSwapWithTheMainPanelAndSettingsLieOverWhatIsShown) {
    // With both flags set the start-up goes straight to Main, the panel the swaps below begin
    // from.
    prefs().SetInt("Terms", 1);
    prefs().SetInt("FirstTime", 1);
    BuildMenu();
    menu->Open_CreateRoom();
    EXPECT_EQ(Shown(), std::vector<std::string>{"Create"});
    menu->OpenSettingsPanel();
    // Create is still listed, since settings open on top of it. The room panels, by contrast, hide
    // Main while they are open.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Create", "Settings"}));
    menu->CloseSettingsPanel();
    menu->Close_CreateRoom();
    EXPECT_EQ(Shown(), std::vector<std::string>{"Main"});
    menu->Open_JoinRoom();
    EXPECT_EQ(Shown(), std::vector<std::string>{"Join"});
    menu->Close_JoinRoom();
    EXPECT_EQ(Shown(), std::vector<std::string>{"Main"});
}

TEST_F(MainMenuManagerTest, TheVersionLabelThePagesTheStoreAndTheShareText) {
    auto share = std::make_shared<mobile::ShareServiceHeadless>(world);
    mobile::ShareService::Install(world, share);
    StartAttribution();
    BuildMenu();
    Frame();
    EXPECT_EQ(menu->Title_GameVersion->text(), "v 1.4.2");

    menu->PrivacyPolicy();
    menu->TermsOfService();
    MainMenuManager::Rate();
    // The first two addresses come from the menu's fields. The store address is built from the
    // application identifier set by the fixture.
    EXPECT_EQ(world.application().openedUrls,
              (std::vector<std::string>{"https://legal.test/privacy", "https://legal.test/terms",
                                        "market://details?id=com.hideseek.game"}));

    // Attribution may have sent events during its start, so the share is measured against this
    // count and not against zero.
    const std::size_t before = attribution->Events().size();
    share->result = {false, ""};
    MainMenuManager::Share();
    Frames(2);
    EXPECT_EQ(attribution->Events().size(), before) << "a dismissed share sends nothing";
    share->result = {true, "com.chat.app"};
    MainMenuManager::Share();
    Frames(2);
    // Both shares were offered, the dismissed one included. What differs is the event, which is
    // sent after the completed share and names the chosen application.
    ASSERT_EQ(share->Offers().size(), 2u);
    EXPECT_EQ(share->Offers()[1].Subject, "Hide Seek");
    EXPECT_EQ(share->Offers()[1].Text, "Hey, Check this App!,\nmarket://details?id=com.hideseek.game");
    ASSERT_EQ(attribution->Events().size(), before + 1);
    EXPECT_EQ(attribution->Events().back().Name, "af_share");
    EXPECT_EQ(attribution->Events().back().Parameters.at("platform"), "com.chat.app");
}

TEST_F(MainMenuManagerTest, OnlyASucceededDeletionSignsOutWipesThePreferencesAndReloads) {
    enum class Outcome { NoUser, Cancelled, Failed, Succeeded };
    struct Case {
        Outcome outcome;
        std::vector<std::string> toasts;
    };
    const Case cases[] = {
        {Outcome::NoUser, {}},
        {Outcome::Cancelled, {}},
        {Outcome::Failed, {"Error(Clone): Failed to delete account. Please try again later."}},
        {Outcome::Succeeded, {"Success(Clone): Account deleted successfully."}},
    };
    for (const Case& c : cases) {
        // A succeeded deletion leaves the world in the Refresh scene, so the scene has to be set
        // again for the check at the end to mean anything.
        world.LoadScene("Menu");
        prefs().DeleteAll();
        prefs().SetInt("Terms", 1);
        prefs().SetString("UserName", "Pia");
        prefs().Save();
        identity->user = c.outcome == Outcome::NoUser ? std::nullopt : std::optional<std::string>("uid-1");
        identity->signOuts = 0;
        identity->deletions.clear();
        // The toasts last long enough to outlive a case, so they are removed here, or an old
        // message would be counted in the next comparison.
        for (ToastMessage* toast : world.FindObjectsOfType<ToastMessage>()) world.DestroyImmediate(toast->gameObject());
        panels.clear();
        BuildMenu();
        menu->DeletePlayerAccount();
        menu->DeletePlayerAccount();  // a second press while one runs asks nothing more
        // Gives the request a frame to reach the identity service before the list of deletions is
        // read.
        Frame();
        if (c.outcome != Outcome::NoUser) {
            // Exactly one entry, although the button was pressed twice, shows that the second
            // press was ignored while the first was pending.
            ASSERT_EQ(identity->deletions.size(), 1u);
            if (c.outcome == Outcome::Cancelled) identity->deletions[0]->SetCanceled();
            if (c.outcome == Outcome::Failed)
                identity->deletions[0]->SetException(std::make_exception_ptr(InvalidOperationException("offline")));
            if (c.outcome == Outcome::Succeeded) identity->deletions[0]->SetResult();
        } else {
            EXPECT_TRUE(identity->deletions.empty());
        }
        Frames(5);
        const bool succeeded = c.outcome == Outcome::Succeeded;
        // A cancelled deletion stays silent, as does a press with no user. The other two outcomes
        // give one toast each.
        EXPECT_EQ(Toasts(), c.toasts);
        EXPECT_EQ(identity->signOuts, succeeded ? 1 : 0);
        EXPECT_EQ(world.GetActiveScene().name(), std::string(succeeded ? "Refresh" : "Menu")) << static_cast<int>(c.outcome);
        EXPECT_EQ(prefs().HasKey("UserName"), !succeeded) << "a failed deletion leaves everything as it was";
        EXPECT_EQ(prefs().HasKey("Terms"), !succeeded);
        // The mark is written after the wipe, or the wipe would take it along. It reads as 0 in
        // the other outcomes because the key is absent.
        EXPECT_EQ(prefs().GetInt("ReloadAgain"), succeeded ? 1 : 0);
        EXPECT_FALSE(prefs().IsDirty());
    }
}

TEST_F(MainMenuManagerTest, TheReloadDestroysOnlyThePersistentRootsThatHoldARunner) {
    identity->user = "uid-2";
    auto persistent = [&](const char* name) {
        engine::GameObject* root = world.CreateGameObject(name);
        world.DontDestroyOnLoad(root);
        // Returns a reference that turns false when the object is destroyed, where a plain pointer
        // could not show it.
        return engine::Ref<engine::GameObject>(root);
    };
    engine::Ref<engine::GameObject> network = persistent("Network");
    engine::GameObject* hidden = world.CreateGameObject("Hidden", network->transform());
    hidden->SetActive(false);
    // The runner sits on an inactive child, so a search that skips inactive objects would miss it
    // and leave the whole Network root alive.
    hidden->AddComponent<net::NetworkRunner>();
    engine::Ref<engine::GameObject> service = persistent("Service");
    // The toast manager is another persistent object without a runner. It has to survive the
    // reload along with the Service root.
    engine::Ref<ToastManager> toasts(ToastManager::Instance());
    BuildMenu();

    menu->DeletePlayerAccount();
    Frame();
    identity->deletions.at(0)->SetResult();
    // The facade is not replaced here, so the few frames cover the real path from the answered
    // deletion to the loaded scene.
    Frames(4);
    EXPECT_FALSE(network) << "a runner in an inactive descendant counts";
    EXPECT_TRUE(service);
    EXPECT_TRUE(toasts);
    EXPECT_EQ(world.GetActiveScene().name(), "Refresh");
}

TEST_F(MainMenuManagerTest, ClearingThePersistentSceneTakesEveryRootThereAndNothingElse) {
    BuildMenu();
    // An ordinary object of the menu scene, the control that must outlive the clearing below.
    engine::Ref<engine::GameObject> inMenu(world.CreateGameObject("SceneObject"));
    engine::Ref<ToastManager> toasts(ToastManager::Instance());
    menu->ClearDontDestroyOnLoadScene();
    // A frame passes before the check, so any destruction that was asked for has taken place by
    // then.
    Frame();
    EXPECT_TRUE(toasts) << "without the marker object nothing goes";

    engine::GameObject* marker = world.CreateGameObject("DontDestroyOnLoad");
    // The marker is moved to the persistent scene itself, where it lets the method reach the other
    // roots. It is one of those roots and goes with them.
    world.DontDestroyOnLoad(marker);
    engine::Ref<engine::GameObject> markerRef(marker);
    menu->ClearDontDestroyOnLoadScene();
    Frame();
    EXPECT_FALSE(toasts);
    EXPECT_FALSE(markerRef);
    EXPECT_TRUE(inMenu);
    EXPECT_TRUE(menu != nullptr && MainMenuManager::Instance() == menu);

    // A shortcut to the room scene only in development builds.
    world.RegisterScene("Room", 1, [](engine::Scene&) {});
    menu->Debug_GoLobby();
    EXPECT_EQ(world.GetActiveScene().name(), world.application().isDevelopmentBuild ? "Room" : "Menu");
}

// A facade whose runner shutdown the test answers (or never does).
class FakeReloadNetwork final : public IAccountReloadNetwork {
public:
    // Counts the requests, so the test can tell that the reload really reached the shutdown stage.
    int asked = 0;
    tasks::TaskCompletionSource<void> shutdown;
    std::optional<tasks::Task<void>> ShutdownRunner() override {
        ++asked;
        // Each call hands out the task of the same source, so a single answer from the test
        // settles them all.
        return shutdown.Task();
    }
};

TEST_F(MainMenuManagerTest, TheReloadWaitsFiveRealSecondsAtMostForTheRunnerShutdown) {
    enum class Shutdown { Hangs, Faults, Ends };
    for (Shutdown outcome : {Shutdown::Hangs, Shutdown::Faults, Shutdown::Ends}) {
        world.LoadScene("Menu");
        identity->user = "uid-3";
        identity->deletions.clear();
        // The log is searched for messages at the end of each pass, so those of the pass before
        // have to go first.
        capture.Clear();
        // Made anew in each pass, because a completion source takes one answer and the next
        // outcome needs one that is still open.
        FakeReloadNetwork network;
        BuildMenu();
        menu->reloadNetwork = &network;
        // The wait is on real time: a stopped game clock does not stretch it.
        engine::Time::SetTimeScale(0);
        menu->DeletePlayerAccount();
        Frame();
        identity->deletions.at(0)->SetResult();
        Frames(3);
        // Confirms that the wait has begun and that the shutdown was asked for once, before the
        // outcome is played.
        EXPECT_EQ(network.asked, 1);
        if (outcome == Shutdown::Faults)
            network.shutdown.SetException(std::make_exception_ptr(InvalidOperationException("stuck")));
        if (outcome == Shutdown::Ends) network.shutdown.SetResult();
        // At 60 frames a second, 3 plus 294 frames make 4.95 s, just short of the limit. The other
        // two outcomes need no more than 3 frames, as they end the wait at once.
        Frames(outcome == Shutdown::Hangs ? 294 : 3);
        if (outcome == Shutdown::Hangs) {
            EXPECT_EQ(world.GetActiveScene().name(), "Menu") << "still waiting";
        }
        // Twelve more frames bring the total to 309, or 5.15 s, which is past the limit. The
        // answered outcomes add none.
        Frames(outcome == Shutdown::Hangs ? 12 : 0);
        // All three outcomes reach the Refresh scene: a hanging or failed shutdown may delay the
        // reload but must not stop it.
        EXPECT_EQ(world.GetActiveScene().name(), "Refresh") << static_cast<int>(outcome);
        EXPECT_EQ(capture.Contains("Runner shutdown timed out during the account deletion reload."),
                  outcome == Shutdown::Hangs);
        // The fault's own text has to turn up in the log, so a failed shutdown is reported even
        // though the reload goes on.
        EXPECT_EQ(capture.Contains("stuck"), outcome == Shutdown::Faults);
        // Starts the clock again, so the next pass does not load its menu with time stopped.
        engine::Time::SetTimeScale(1);
    }
}

}  // namespace
}  // namespace hs
