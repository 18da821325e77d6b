/*
 * Checks how a saved language choice is found, stored and used at startup. The first two tests
 * feed tables of codes to the pure lookup functions; the others run in a World where a code
 * written to the player preferences is matched against the offered locales. A code without a match
 * gives null, which hands the decision to the next startup selector. Preferences and selectors
 * must be set before the initialization operation is requested.
 */
#include "foundation/GameLocalePreference.h"

#include "LocaleTestWorld.h"
#include "foundation/SavedLocaleStartupSelector.h"
#include "platform/engine/PlayerPrefs.h"

namespace hs {
namespace {

using locale::LocalePtr;

// Maps null to "none", so that a miss can stand in a case table as plain text.
std::string CodeOf(const LocalePtr& locale) { return locale ? locale->Identifier().Code() : "none"; }

// Locales whose own lookup by identifier fails.
class ThrowingLocales : public locale::LocalesProvider {
public:
    using LocalesProvider::LocalesProvider;
    LocalePtr GetLocale(const locale::LocaleIdentifier&) const override {
        throw InvalidOperationException("lookup failed");
    }
};

// The rows pin the order of the attempts. With "ar" and "ar-SA" both offered, "ar_SA" must give
// "ar-SA", which fails if the language rule runs before the locales' own lookup.
TEST(GameLocalePreferenceTest, FindsAStoredCodeExactlyByTheLocalesLookupOrByLanguage) {
    const locale::LocalesProvider full({locale::MakeLocale("en"), locale::MakeLocale("ar"), locale::MakeLocale("ar-SA")});
    const locale::LocalesProvider arabicOnly({locale::MakeLocale("en"), locale::MakeLocale("ar")});
    const ThrowingLocales throwing({locale::MakeLocale("en"), locale::MakeLocale("ar")});
    struct Case {
        const char* code;
        const locale::ILocalesProvider* locales;
        const char* found;
    };
    const Case cases[] = {
        {"AR-sa", &full, "ar-SA"},        // same code, other case
        {"  ar-SA ", &full, "ar-SA"},     // trimmed first
        {"ar_SA", &full, "ar-SA"},        // the locales' own lookup, before the language rule would say "ar"
        {"ar-EG", &arabicOnly, "ar"},     // by language
        {"ar-EG", &throwing, "ar"},       // a failing lookup falls through to the language rule
        {"EN_gb", &arabicOnly, "en"},
        {"", &full, "none"},
        {"   ", &full, "none"},
        {"fr", &full, "none"},
        {"ar", nullptr, "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodeOf(GameLocalePreference::FindLocale(c.code, c.locales)), c.found) << "'" << c.code << "'";
}

// A separator at position 0 does not count, so "-ar" stays whole instead of giving an empty
// language. In "sr_Latn-RS" the underscore comes first and the cut falls there.
TEST(GameLocalePreferenceTest, LanguageCodeIsThePartBeforeTheFirstSeparator) {
    const std::pair<const char*, const char*> cases[] = {
        {"en-US", "en"}, {" zh_Hant ", "zh"}, {"-ar", "-ar"}, {"_ar", "_ar"}, {"ar", "ar"}, {"  ", ""}, {"", ""},
        {"sr_Latn-RS", "sr"},
    };
    for (const auto& [code, language] : cases)
        EXPECT_EQ(GameLocalePreference::GetLanguageCode(code), language) << "'" << code << "'";
}

class SavedLocaleTest : public LocaleTestWorld {
protected:
    // Replaces the "en" and "ar" offered by the base constructor, so no plain "ar" is left to
    // match.
    SavedLocaleTest() { Offer({"en", "ar-SA"}); }
    engine::PlayerPrefs& prefs = world.playerPrefs();
};

TEST_F(SavedLocaleTest, TheSavedCodeIsReadBackOnlyWhenItStillMatches) {
    EXPECT_EQ(GameLocalePreference::GetSavedLocale(), nullptr);  // nothing saved
    prefs.SetString("SelectedLocale", "AR-sa");
    EXPECT_EQ(CodeOf(GameLocalePreference::GetSavedLocale()), "ar-SA");
    // Neither the code nor its language "xx" fits an offered locale.
    prefs.SetString("SelectedLocale", "xx-YY");
    EXPECT_EQ(GameLocalePreference::GetSavedLocale(), nullptr);  // stale
    EXPECT_EQ(GameLocalePreference::GetSavedLocale(locales.get(), " "), nullptr);
    EXPECT_EQ(GameLocalePreference::GetSavedLocale(nullptr, "SelectedLocale"), nullptr);
}

TEST_F(SavedLocaleTest, SavingWritesTheCodeToTheFileAtOnce) {
    GameLocalePreference::SaveLocale(nullptr);
    EXPECT_FALSE(prefs.HasKey("SelectedLocale"));
    GameLocalePreference::SaveLocale(locales->GetLocale(locale::LocaleIdentifier("ar-SA")));
    EXPECT_FALSE(prefs.IsDirty());
    // A second reader over the same path sees what is on disk, not the values the World holds in
    // memory.
    engine::PlayerPrefs reread(prefs.FilePath());
    EXPECT_EQ(reread.GetString("SelectedLocale"), "ar-SA");
}

TEST_F(SavedLocaleTest, TheStartupSelectorAnswersTheSavedLocaleOrLetsTheNextOneDecide) {
    SavedLocaleStartupSelector selector;
    EXPECT_EQ(selector.playerPreferenceKey, "SelectedLocale");
    EXPECT_EQ(selector.GetStartupLocale(*locales), nullptr);

    prefs.SetString("SelectedLocale", "ar-SA");
    // The saved choice stands first. The fallback names "en", so a result of "ar-SA" can only come
    // from the preference.
    settings.StartupSelectors() = {std::make_shared<SavedLocaleStartupSelector>(),
                                   std::make_shared<locale::SpecificLocaleSelector>("en")};
    settings.GetInitializationOperation();
    EXPECT_EQ(CodeOf(settings.GetSelectedLocale()), "ar-SA");
}

TEST_F(SavedLocaleTest, AStaleSavedCodeLeavesTheChoiceToTheNextSelector) {
    prefs.SetString("SelectedLocale", "de");
    // The fallback is the second offered locale, so simply taking the first one, "en", would not
    // pass.
    settings.StartupSelectors() = {std::make_shared<SavedLocaleStartupSelector>(),
                                   std::make_shared<locale::SpecificLocaleSelector>("ar-SA")};
    settings.GetInitializationOperation();
    EXPECT_EQ(CodeOf(settings.GetSelectedLocale()), "ar-SA");
}

}  // namespace
}  // namespace hs
