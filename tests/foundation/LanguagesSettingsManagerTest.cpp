/*
 * Checks a language panel: how it finds its buttons, how it applies a saved or clicked locale, and
 * which button it highlights. Buttons are collected as soon as the component is added, but locale
 * changes wait until the locale service is ready, which takes a frame. The tests therefore build
 * the panel, look at the waiting state if it matters, call Ready and then check the selected
 * locale, the saved preference and the image colours.
 */
#include "foundation/LanguagesSettingsManager.h"

#include "LocaleTestWorld.h"
#include "platform/core/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace hs {
namespace {

// The colour before the manager touches a button. Fading changes only the alpha, so the other
// three parts must still be found afterwards.
constexpr Color kOriginal{0.2f, 0.3f, 0.4f, 1.0f};

class LanguagesSettingsManagerTest : public LocaleTestWorld {
protected:
    LanguagesSettingsManagerTest() { Offer({"en-US", "ar", "ar-SA", "ar-EG"}); }

    // A settings object with its "Languages_Panel" child and one button per
    // name, each with its own image as background.
    LanguagesSettingsManager* MakePanel(std::initializer_list<const char*> buttonNames) {
        auto* root = world.CreateGameObject("Settings");
        // Lower case on purpose or not, the panel must be found by this name too: the search
        // ignores case.
        auto* panel = world.CreateGameObject("languages_panel", root->transform());
        for (const char* name : buttonNames) {
            auto* go = world.CreateGameObject(name, panel->transform());
            auto* image = go->AddComponent<ui::Image>();
            image->SetColor(kOriginal);
            buttons[name] = go->AddComponent<ui::Button>();
            images[name] = image;
        }
        // Added last, because the component looks for its buttons at this moment; later ones would
        // be missed.
        return root->AddComponent<LanguagesSettingsManager>();
    }

    std::vector<std::string> Codes(const LanguagesSettingsManager& manager) const {
        std::vector<std::string> codes;
        for (const auto& entry : manager.languageButtons()) codes.push_back(entry.LocaleCode);
        return codes;
    }

    // Names of all highlighted buttons, sorted by the map and joined with commas, so a second
    // highlight shows up in the comparison instead of going unnoticed.
    std::string Highlighted() {
        std::string out;
        for (const auto& [name, image] : images)
            if (image->color() == LanguagesSettingsManager::SELECTED_LANGUAGE_COLOR) out += (out.empty() ? "" : ",") + name;
        return out.empty() ? "none" : out;
    }

    // One frame is enough for the locale service to become ready. Before it, the manager only
    // holds requests back.
    void Ready() { sim.Step(0.02); }

    std::map<std::string, ui::Button*> buttons;
    std::map<std::string, ui::Image*> images;
};

TEST_F(LanguagesSettingsManagerTest, RecognisesButtonsNamedWithALocaleCode) {
    auto* root = world.CreateGameObject("Settings");
    auto* panel = world.CreateGameObject("Languages_Panel", root->transform());
    // The spaces around the code are trimmed: the entry is expected as "ar-SA".
    auto* withTarget = world.CreateGameObject(" ar-SA ", panel->transform());
    auto* art = world.CreateGameObject("Art", withTarget->transform());
    auto* targetImage = art->AddComponent<ui::Image>();
    // The image is on a child, not on the button's own object, so the background can only come
    // from the target graphic.
    withTarget->AddComponent<ui::Button>()->SetTargetGraphic(targetImage);
    auto* hidden = world.CreateGameObject("en-US", panel->transform());
    hidden->AddComponent<ui::Image>();
    hidden->AddComponent<ui::Button>();
    // Inactive buttons count as well, so a panel may be hidden while it is set up.
    hidden->SetActive(false);
    world.CreateGameObject("English", panel->transform())->AddComponent<ui::Button>();
    world.CreateGameObject("fr-FR", panel->transform())->AddComponent<ui::Button>();  // no image at all

    auto* manager = root->AddComponent<LanguagesSettingsManager>();
    EXPECT_EQ(Codes(*manager), (std::vector<std::string>{"ar-SA", "en-US"}));
    EXPECT_EQ(manager->languageButtons()[0].Background.Get(), targetImage);
    EXPECT_EQ(manager->languagesPanel.Get(), panel->transform());
}

TEST_F(LanguagesSettingsManagerTest, AppliesTheSavedLocaleOnceTheServiceIsReady) {
    world.playerPrefs().SetString("SelectedLocale", "ar-SA");
    // The startup choice differs from the saved locale. Only the manager can then have caused the
    // switch to ar-SA.
    settings.StartupSelectors() = {std::make_shared<locale::SpecificLocaleSelector>("en-US")};
    auto* manager = MakePanel({"en-US", "ar-SA", "English"});
    EXPECT_FALSE(manager->isInitialized());
    EXPECT_EQ(settings.GetSelectedLocale()->Identifier().Code(), "en-US");

    Ready();
    EXPECT_TRUE(manager->isInitialized());
    EXPECT_EQ(settings.GetSelectedLocale()->Identifier().Code(), "ar-SA");
    EXPECT_EQ(Highlighted(), "ar-SA");
    // An unselected language button keeps its colour and drops to an alpha of 10/255, about 0.04.
    const Color faded{kOriginal.r, kOriginal.g, kOriginal.b, 10.0f / 255.0f};
    EXPECT_EQ(images["en-US"]->color(), faded);
    EXPECT_EQ(images["English"]->color(), kOriginal);  // not a language button
}

TEST_F(LanguagesSettingsManagerTest, HighlightPrefersTheExactCodeThenTheLanguageAndIsCaseSensitive) {
    struct Case {
        std::initializer_list<const char*> buttons;
        const char* selected;
        const char* highlighted;
    };
    // In order: the exact code wins over another region of the same language; without an exact
    // match the same language is enough; a different case matches neither way; and another
    // language highlights nothing.
    const Case cases[] = {
        {{"ar-SA", "ar-EG"}, "ar-EG", "ar-EG"},
        {{"ar-SA", "en-US"}, "ar-EG", "ar-SA"},
        {{"AR-sa"}, "ar-SA", "none"},
        {{"en-US"}, "ar", "none"},
    };
    for (const auto& c : cases) {
        // The maps still point at the buttons of the previous case, which were destroyed with
        // their panel. Highlighted would read those images.
        buttons.clear();
        images.clear();
        auto* manager = MakePanel(c.buttons);
        Ready();
        Select(c.selected);
        EXPECT_EQ(Highlighted(), c.highlighted) << c.selected;
        world.DestroyImmediate(manager->gameObject());
    }
}

TEST_F(LanguagesSettingsManagerTest, ClicksBeforeTheServiceIsReadyApplyInOrderOnceItIs) {
    auto* manager = MakePanel({"en-US", "ar-SA"});
    // Three requests in a row while the service is not ready. None may be saved yet, and as they
    // are applied in order, the last one decides.
    buttons["ar-SA"]->onClick.Invoke();
    buttons["en-US"]->onClick.Invoke();
    manager->SelectLocale("ar-EG");
    EXPECT_FALSE(world.playerPrefs().HasKey("SelectedLocale"));

    Ready();
    EXPECT_EQ(settings.GetSelectedLocale()->Identifier().Code(), "ar-EG");
    EXPECT_EQ(world.playerPrefs().GetString("SelectedLocale"), "ar-EG");
    EXPECT_FALSE(world.playerPrefs().IsDirty());
    EXPECT_EQ(Highlighted(), "ar-SA");  // no ar-EG button: the language rule
}

TEST_F(LanguagesSettingsManagerTest, AClickSelectsAndSavesAnUnknownCodeChangesNothing) {
    MakePanel({"en-US", "ar-SA"});
    Ready();
    buttons["ar-SA"]->onClick.Invoke();
    EXPECT_EQ(settings.GetSelectedLocale()->Identifier().Code(), "ar-SA");
    EXPECT_EQ(world.playerPrefs().GetString("SelectedLocale"), "ar-SA");
    EXPECT_EQ(Highlighted(), "ar-SA");

    LogCapture log;
    auto* manager = world.FindObjectOfType<LanguagesSettingsManager>();
    // An unknown code is refused with a warning before anything changes, so both the selection and
    // the saved value stay at ar-SA.
    manager->SelectLocale("xx-XX");
    EXPECT_EQ(log.Count(LogLevel::Warning, "Locale 'xx-XX' was not found."), 1);
    EXPECT_EQ(settings.GetSelectedLocale()->Identifier().Code(), "ar-SA");
    EXPECT_EQ(world.playerPrefs().GetString("SelectedLocale"), "ar-SA");
}

TEST_F(LanguagesSettingsManagerTest, DestroyingThePanelRemovesItsClickActions) {
    auto* manager = MakePanel({"en-US"});
    Ready();
    // Destroys only the component. The buttons live on and can be asked for their listeners, which
    // would otherwise call into a destroyed manager.
    world.DestroyImmediate(manager);
    EXPECT_EQ(buttons["en-US"]->onClick.GetRuntimeListenerCount(), 0);
    EXPECT_EQ(settings.SelectedLocaleChanged.GetRuntimeListenerCount(), 0);
}

TEST_F(LanguagesSettingsManagerTest, WithoutAPanelItLogsAndHasNoButtons) {
    LogCapture log;
    auto* manager = world.CreateGameObject("Settings")->AddComponent<LanguagesSettingsManager>();
    EXPECT_TRUE(manager->languageButtons().empty());
    EXPECT_EQ(log.Count(LogLevel::Error, "Languages_Panel"), 1);
    Ready();
    // A missing panel costs the buttons but does not stop the manager from initializing.
    EXPECT_TRUE(manager->isInitialized());
}

}  // namespace
}  // namespace hs
