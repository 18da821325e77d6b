/*
 * Builds a small menu around a UserNameManager and follows a typed name through its button
 * handlers to the stored preference, the title and the panels. A refused name is followed instead
 * to the error animation, the haptic preset and the failure sound. The fixture selects a language
 * and wires up the menu while it is inactive, and the tests then act only through the manager, the
 * preferences and the inputs. Preferences, haptic calls and sound counts live in the shared world,
 * so a loop over several names resets or measures them before each one.
 */
#include "frontend/UserNameManager.h"

#include "foundation/VibrationsManager.h"
#include "platform/mobile/HapticServiceHeadless.h"
#include "tests/foundation/AudioTestManager.h"
#include "tests/foundation/LocaleTestWorld.h"

namespace hs {
namespace {

class UserNameManagerTest : public LocaleTestWorld {
protected:
    // Both languages are entered before the commit and English is selected after it, so the title
    // starts from the English text with no name in it: "Hello, !".
    UserNameManagerTest() {
        table.AddEntry("en", "Username_Label", "Hello, {0}!");
        table.AddEntry("ar", "Username_Label", "\u0645\u0631\u062D\u0628\u0627\u060C {0}!");
        Commit();
        Select("en");
        // A refused name is expected to leave a haptic preset and a sound, so both managers are in
        // the world before the menu is.
        world.CreateGameObject("Vibrations")->AddComponent<VibrationsManager>();
        audio = test::MakeTestAudioManager(world);

        engine::GameObject* menu = world.CreateGameObject("MainMenu");
        // The menu is built inactive and switched on as the last step, so activation finds the
        // label, panels, inputs and animators already assigned. Activating it earlier would start
        // the manager with empty references.
        menu->SetActive(false);
        manager = menu->AddComponent<UserNameManager>();
        manager->titleText = world.CreateGameObject("Title")->AddComponent<ui::Label>();
        manager->mainPanel = world.CreateGameObject("MainPanel");
        Panel("Welcome", manager->welcomePanel, manager->welcomeInputField, manager->welcomeErrorAnimator);
        Panel("Edit", manager->editPanel, manager->editInputField, manager->editErrorAnimator);
        manager->mainPanel->SetActive(false);
        menu->SetActive(true);
    }

    // Fills the three references passed in, which are the manager's own fields. The input and the
    // error animator are children of the panel, and the panel is hidden once they exist, so a test
    // that sees it active knows the manager opened it.
    void Panel(const std::string& name, engine::Ref<engine::GameObject>& panel, engine::Ref<ui::InputField>& input,
               engine::Ref<media::Animator>& animator) {
        panel = world.CreateGameObject(name);
        input = world.CreateGameObject(name + "Input", panel->transform())->AddComponent<ui::InputField>();
        animator = world.CreateGameObject(name + "Error", panel->transform())->AddComponent<media::Animator>();
        // Both states sit on layer 0, the layer ErrorState reads. An animator that nothing has
        // played is expected to report Idle.
        animator->AddState(0, "Idle", 1);
        animator->AddState(0, "Show", 1, false);
        panel->SetActive(false);
    }

    engine::PlayerPrefs& prefs() { return world.playerPrefs(); }
    std::string Title() const { return manager->titleText->text(); }
    std::string ErrorState(const engine::Ref<media::Animator>& a) const { return a->GetCurrentAnimatorStateInfo(0).name; }

    // Member initializers run after the base class is built and before the constructor body, so
    // world already exists here and the service is bound before the body adds the vibrations
    // component.
    mobile::HapticServiceHeadless& haptics = mobile::HapticServiceHeadless::Of(world);
    // The count grows over the whole test, so callers take it before an action and compare
    // afterwards. The lookup throws if there is no source called "failure".
    std::size_t FailureSounds() const { return audio->audioSources.at("failure")->oneShotsPlayed().size(); }

    AudioManager* audio = nullptr;
    UserNameManager* manager = nullptr;
};

// One manager serves all the cases, so each pass puts the preferences, haptics and animator back
// to a known state first. The typed text is added to each expectation to tell which case failed.
TEST_F(UserNameManagerTest, OnlyTrimmedValidNamesOfThreeCharactersOrMoreAreSaved) {
    struct Case {
        const char* typed;
        const char* saved;  // nullptr: refused
    };
    // Length counts after trimming: "  ab  " is six characters as typed but two once trimmed, so
    // it is refused. No-break spaces are trimmed too, while the space inside a name stays. One
    // forbidden character refuses the whole name rather than being dropped from it.
    const Case cases[] = {
        {" abc ", "abc"}, {"  ab  ", nullptr}, {"ab", nullptr},       {"", nullptr},
        {"     ", nullptr}, {"a@bc", nullptr}, {"<b>bob", nullptr},  {"Sam\U0001F600", nullptr},
        {"\u00A0Sam\u00A0", "Sam"}, {"a.b", "a.b"}, {"\u0646\u0648\u0631", "\u0646\u0648\u0631"},
        {"Zo\u00EB \u5F20", "Zo\u00EB \u5F20"},
    };
    for (const Case& c : cases) {
        // Clearing everything also removes FirstTime, which the last check of the loop relies on.
        // Saving "Before" leaves nothing pending, so a dirty flag after the click could only come
        // from the handler's own write.
        prefs().DeleteAll();
        prefs().SetString("UserName", "Before");
        prefs().Save();
        haptics.Clear();
        const std::size_t sounds = FailureSounds();
        manager->Open_UsernamePanel();
        EXPECT_EQ(manager->editInputField->text(), "Before");
        // SetText has to bypass the filter that applies while typing. If it were filtered, "a@bc"
        // would arrive as "abc" and be saved instead of refused.
        manager->editInputField->SetText(c.typed);
        // Show is left halfway and Idle is put back, so a later Show must come from the click, and
        // its time of 0 proves that it restarts instead of resuming at 0.5.
        manager->editErrorAnimator->Play("Show", 0, 0.5f);
        manager->editErrorAnimator->Play("Idle", 0, 0);
        manager->OnClick_EditUsername();
        if (c.saved) {
            EXPECT_EQ(prefs().GetString("UserName"), c.saved) << c.typed;
            // The field is rewritten with the trimmed name as well, so " abc " reads "abc"
            // afterwards.
            EXPECT_EQ(manager->editInputField->text(), c.saved) << c.typed;
            EXPECT_FALSE(prefs().IsDirty()) << c.typed;
            EXPECT_FALSE(manager->editPanel->activeSelf()) << c.typed;
            EXPECT_EQ(Title(), std::string("Hello, ") + c.saved + "!") << c.typed;
            EXPECT_TRUE(haptics.calls().empty()) << c.typed;
            EXPECT_EQ(FailureSounds(), sounds) << c.typed;
        } else {
            // A refusal leaves the old name stored and the panel open, so the player can correct
            // the text.
            EXPECT_EQ(prefs().GetString("UserName"), "Before") << c.typed;
            EXPECT_TRUE(manager->editPanel->activeSelf()) << c.typed;
            EXPECT_EQ(ErrorState(manager->editErrorAnimator), "Show") << c.typed;
            EXPECT_EQ(manager->editErrorAnimator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0) << c.typed;
            EXPECT_EQ(haptics.presetsPlayed(), std::vector<HapticPreset>{HapticPreset::Failure}) << c.typed;
            EXPECT_EQ(FailureSounds(), sounds + 1) << c.typed;
        }
        EXPECT_FALSE(prefs().HasKey("FirstTime")) << c.typed;  // only the welcome completes the welcome
    }
}

// Goes from empty preferences through one refused and one accepted name, then checks that the
// panels close without a name being submitted.
TEST_F(UserNameManagerTest, TheWelcomeCompletesOnlyWithAValidNameAndThenShowsTheMainPanel) {
    EXPECT_FALSE(manager->HasCompletedWelcome());
    EXPECT_EQ(manager->CurrentUserName(), "");
    manager->OpenWelcomePanel();
    EXPECT_TRUE(manager->welcomePanel->activeSelf());
    EXPECT_EQ(manager->welcomeInputField->text(), "");

    manager->welcomeInputField->SetText("xy");
    manager->OnClick_GoWelcome();
    EXPECT_FALSE(manager->HasCompletedWelcome());
    EXPECT_TRUE(manager->welcomePanel->activeSelf());
    EXPECT_FALSE(manager->mainPanel->activeSelf());
    EXPECT_EQ(ErrorState(manager->welcomeErrorAnimator), "Show");
    // The two panels have separate error animators, and a refusal in the welcome must not play the
    // one in the edit panel.
    EXPECT_EQ(ErrorState(manager->editErrorAnimator), "Idle");

    manager->welcomeInputField->SetText("  Rana ");
    manager->OnClick_GoWelcome();
    EXPECT_TRUE(manager->HasCompletedWelcome());
    // The stored value is 1 once the welcome is done, which is the reverse of what the key
    // suggests.
    EXPECT_EQ(prefs().GetInt("FirstTime"), 1);
    EXPECT_EQ(manager->CurrentUserName(), "Rana");
    EXPECT_FALSE(manager->welcomePanel->activeSelf());
    EXPECT_TRUE(manager->mainPanel->activeSelf());
    EXPECT_FALSE(prefs().IsDirty());

    manager->Open_UsernamePanel();
    manager->Close_UsernamePanel();
    EXPECT_FALSE(manager->editPanel->activeSelf());
    // Both panels are open at once here, so HidePanels has to close the two of them and not just
    // the latest.
    manager->OpenWelcomePanel();
    manager->Open_UsernamePanel();
    manager->HidePanels();
    EXPECT_FALSE(manager->welcomePanel->activeSelf());
    EXPECT_FALSE(manager->editPanel->activeSelf());
}

TEST_F(UserNameManagerTest, TheGreetingFollowsTheSavedNameAndTheLanguage) {
    EXPECT_EQ(Title(), "Hello, !");
    // This write goes past the manager, so the title is refreshed by an explicit call.
    prefs().SetString("UserName", "Omar");
    manager->RefreshTitleFromSavedUserName();
    EXPECT_EQ(Title(), "Hello, Omar!");
    Select("ar");
    const std::string arabic = GameText::ForDisplay("\u0645\u0631\u062D\u0628\u0627\u060C Omar!");
    EXPECT_EQ(Title(), arabic);
    // Guards the comparison before it: if ForDisplay returned its input unchanged, an unshaped
    // title would pass there too.
    EXPECT_NE(Title(), "\u0645\u0631\u062D\u0628\u0627\u060C Omar!");  // shaped for display

    // Disabled, it stops following; enabled again, it reads the saved name.
    manager->SetEnabled(false);
    Select("en");
    // The language is English by now, yet the title keeps the Arabic text because the disabled
    // manager no longer reacts.
    EXPECT_EQ(Title(), arabic);
    prefs().SetString("UserName", "Lina");
    manager->SetEnabled(true);
    EXPECT_EQ(Title(), "Hello, Lina!");
}

TEST_F(UserNameManagerTest, BothNameInputsRefuseWhatTheRuleRefusesWhileTyping) {
    manager->OpenWelcomePanel();
    manager->Open_UsernamePanel();
    // The same steps run on both inputs, so the typing rule cannot drift apart between the welcome
    // and the edit panel.
    for (ui::InputField* input : {manager->welcomeInputField.Get(), manager->editInputField.Get()}) {
        EXPECT_EQ(input->validateInputCount(), 1);  // prepared at creation and when enabled: still one hook
        EXPECT_FALSE(input->richText);
        input->SetText("");
        input->ActivateInputField();
        // Typing drops each forbidden character and keeps the rest, where submitting refuses the
        // whole text. The \U escape takes exactly eight digits, so the final e is a letter of its
        // own and shows that typing goes on after the emoji.
        input->Type("a#b@c<d>\U0001F600e");
        EXPECT_EQ(input->text(), "abcde");
    }
}

}  // namespace
}  // namespace hs
