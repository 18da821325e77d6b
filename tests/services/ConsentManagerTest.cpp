/*
 * Drives the consent screen through its button handlers and checks what reaches the saved
 * preference, the ad mediation service and the attribution service. A test builds a manager with a
 * panel and buttons, calls ShowSavedPrivacyConsentScreen, and then either presses a button or
 * expects a saved answer to be applied at once. The fixture counts the resolved callbacks, so a
 * repeated or missing one shows up. The last test works without the fixture, because it needs two
 * simulations that share one storage directory.
 */
#include "services/ConsentManager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/services/AdsTestWorld.h"

namespace hs {
namespace {

// Keeps the panel and the callback count of the latest MakeConsent call. A test that calls it in a
// loop resets the count itself, while older managers stay in the world.
class ConsentManagerTest : public AdsTestWorld {
protected:
    // A consent manager with a hidden panel and `agreeCount` agree buttons
    // and one disagree button.
    ConsentManager* MakeConsent(int agreeCount = 2) {
        // The object is active when the component is added, so the panel, buttons and callback are
        // filled in afterwards. They have to be in place before ShowSavedPrivacyConsentScreen is
        // called.
        engine::GameObject* go = world.CreateGameObject("Consent");
        ConsentManager* consent = go->AddComponent<ConsentManager>();
        panel = world.CreateGameObject("ConsentPanel");
        panel->SetActive(false);
        consent->consentPanelAndroid = panel;
        for (int i = 0; i < agreeCount; ++i)
            consent->agreeButton.push_back(world.CreateGameObject("Agree", panel->transform())->AddComponent<ui::Button>());
        consent->disagreeButton.push_back(
            world.CreateGameObject("Disagree", panel->transform())->AddComponent<ui::Button>());
        consent->consentResolvedCallback = [this] { ++resolved; };
        return consent;
    }
    // First launch: the panel, one press, the answer saved and applied to
    // both services, the callback once; later presses change nothing.
    void AnswerOnFirstLaunch(bool agree) {
        ConsentManager* consent = MakeConsent();
        consent->ShowSavedPrivacyConsentScreen();
        EXPECT_TRUE(panel->activeSelf());
        EXPECT_EQ(resolved, 0) << "waits for a press";
        // Presses the second agree button, which shows that handlers are attached beyond the first
        // one. This needs at least two agree buttons, the default of MakeConsent.
        ui::Button* pressed = agree ? consent->agreeButton[1].Get() : consent->disagreeButton[0].Get();
        pressed->onClick.Invoke();
        // The preference stores the opt-out, not the consent: agreeing saves 0 and disagreeing
        // saves 1.
        int saved = agree ? 0 : 1;
        EXPECT_EQ(Saved(), saved);
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_EQ(mediation->HasUserConsent(), agree);
        // Stops here if the count is wrong, since the next lines index the first entry.
        ASSERT_EQ(attribution->Consents().size(), 1u);
        EXPECT_EQ(attribution->Consents()[0].HasConsentForDataUsage, agree);
        EXPECT_EQ(attribution->Consents()[0].HasConsentForAdStorage, agree);
        // Attribution starts after either answer; a refusal changes the consent flags it receives,
        // not whether it runs.
        EXPECT_EQ(attribution->StartCount(), 1);
        EXPECT_EQ(resolved, 1);
        EXPECT_TRUE(capture.Contains(std::string("Personalized ads opted out: ") + (agree ? "False" : "True")));

        // The handlers are invoked directly, so the hidden panel does not block them. Whichever
        // answer came first, one of these two presses is the opposite one and would overwrite the
        // saved value if it still counted.
        consent->agreeButton[0]->onClick.Invoke();
        consent->disagreeButton[0]->onClick.Invoke();
        EXPECT_EQ(Saved(), saved);
        EXPECT_EQ(resolved, 1);
    }
    // The default of -1 tells a missing answer apart from the two values that a press can save.
    int Saved() { return world.playerPrefs().GetInt(ConsentManager::ConsentPreferenceKey, -1); }

    engine::GameObject* panel = nullptr;
    int resolved = 0;
};

TEST_F(ConsentManagerTest, AgreeIsSavedAsZeroAndGrantsConsent) { AnswerOnFirstLaunch(true); }

TEST_F(ConsentManagerTest, DisagreeIsSavedAsOneAndTheServicesStillStart) { AnswerOnFirstLaunch(false); }

TEST_F(ConsentManagerTest, AnUnusablePanelCountsAsOptedOut) {
    struct Case {
        std::string name;
        std::function<void(ConsentManager&)> breakIt;
    };
    // Each entry damages one part of an otherwise complete screen. The last one leaves the list
    // with one element whose button is destroyed, so checking that the list is not empty would not
    // be enough.
    const std::vector<Case> cases = {
        {"no panel", [](ConsentManager& c) { c.consentPanelAndroid.Reset(); }},
        {"no agree button", [](ConsentManager& c) { c.agreeButton.clear(); }},
        {"the only disagree button destroyed",
         [](ConsentManager& c) { engine::DestroyImmediate(c.disagreeButton[0]->gameObject()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case saved 1. Without this deletion the next one would take the
        // saved-answer path and never look at its broken panel.
        world.playerPrefs().DeleteKey(ConsentManager::ConsentPreferenceKey);
        resolved = 0;
        capture.Clear();
        // One agree button is enough here, and the single disagree button means that destroying it
        // leaves no way to refuse.
        ConsentManager* consent = MakeConsent(1);
        c.breakIt(*consent);
        consent->ShowSavedPrivacyConsentScreen();
        EXPECT_TRUE(capture.Contains("Privacy consent screen is not configured; continuing without granting consent."));
        // The fallback is saved like a real refusal, and the callback still runs, so whoever waits
        // for the answer is not held up.
        EXPECT_EQ(Saved(), 1);
        EXPECT_EQ(mediation->HasUserConsent(), false);
        EXPECT_EQ(resolved, 1);
    }
}

TEST_F(ConsentManagerTest, ASavedAnswerIsAppliedWithoutThePanelAndOnlyZeroIsConsent) {
    // 0 is the one value that grants consent. 7 and -1 are values no button writes, and they must
    // be read as a refusal rather than as a missing answer.
    for (int value : {0, 1, 7, -1}) {
        SCOPED_TRACE(value);
        world.playerPrefs().SetInt(ConsentManager::ConsentPreferenceKey, value);
        resolved = 0;
        ConsentManager* consent = MakeConsent();
        consent->ShowSavedPrivacyConsentScreen();
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_EQ(mediation->HasUserConsent(), value == 0);
        EXPECT_EQ(resolved, 1);
    }
}

TEST_F(ConsentManagerTest, DisablingRemovesTheHandlers) {
    ConsentManager* consent = MakeConsent();
    consent->ShowSavedPrivacyConsentScreen();
    // Disabled while the question is still open, so the press below finds no handler and neither
    // saves nor resolves anything.
    consent->SetEnabled(false);
    consent->agreeButton[0]->onClick.Invoke();
    EXPECT_FALSE(world.playerPrefs().HasKey(ConsentManager::ConsentPreferenceKey));
    EXPECT_EQ(resolved, 0);
}

TEST_F(ConsentManagerTest, TheAdServiceStartsOnlyAfterTheAnswer) {
    ConsentManager* consent = MakeConsent();
    // Removes the fixture's counter before the controller receives the manager; this test follows
    // the mediation calls instead.
    consent->consentResolvedCallback = nullptr;
    StartAds(consent);
    StepSeconds(1);
    EXPECT_TRUE(panel->activeSelf());
    // A full second has passed with the panel open, so the missing call means waiting and not
    // merely a slow start.
    EXPECT_EQ(mediation->CountOf("Initialize"), 0);
    consent->agreeButton[0]->onClick.Invoke();
    StepSeconds(1);
    EXPECT_EQ(mediation->CountOf("Initialize"), 1);
    EXPECT_TRUE(ads->init);
    EXPECT_EQ(mediation->HasUserConsent(), true);
}

// Two launches of one phone: the question comes once, the answer stays.
TEST(ConsentAcrossLaunchesTest, ThePlayerIsAskedOnce) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's saved data.
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("hs-consent-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::vector<bool> panelShown;
    for (int launch = 0; launch < 2; ++launch) {
        // Each pass builds a new simulation on the same directory and destroys it at the end, so
        // the answer can reach the second launch only through what was stored there.
        engine::testing::Sim sim(root);
        engine::World& world = sim.AddWorld("phone");
        engine::WorldScope scope(world);
        auto mediation = std::make_shared<mobile::AdsMediationServiceHeadless>(world);
        mobile::AdsMediationService::Install(world, mediation);
        ConsentManager* consent = world.CreateGameObject("Consent")->AddComponent<ConsentManager>();
        engine::GameObject* panel = world.CreateGameObject("Panel");
        panel->SetActive(false);
        consent->consentPanelAndroid = panel;
        consent->agreeButton.push_back(world.CreateGameObject("Agree")->AddComponent<ui::Button>());
        consent->disagreeButton.push_back(world.CreateGameObject("Disagree")->AddComponent<ui::Button>());
        consent->ShowSavedPrivacyConsentScreen();
        panelShown.push_back(panel->activeSelf());
        if (panel->activeSelf()) consent->agreeButton[0]->onClick.Invoke();
        // In the first launch this follows from the press; in the second nobody presses, so it
        // comes from the saved 0.
        EXPECT_EQ(mediation->HasUserConsent(), true);
    }
    EXPECT_EQ(panelShown, (std::vector<bool>{true, false}));
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace hs
