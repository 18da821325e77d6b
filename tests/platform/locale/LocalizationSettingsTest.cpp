/*
 * Exercises the localisation service of one World: text lookup, locale choice, start-up and table
 * loading. A lookup tries the selected locale's exact code, then its language, then the fallback
 * locale, and gives back the key when nothing matches. Start-up asks a list of selectors for a
 * locale, so a test that needs its own selectors sets them before it calls
 * GetInitializationOperation. The tests share the fixture's table "T" and its two offered locales,
 * and those needing other texts add a table under another name.
 */
#include "platform/locale/LocalizationSettings.h"

#include <fstream>

#include "LocaleFixture.h"
#include "platform/core/Log.h"

namespace hs::locale {
namespace {

using LocalizationSettingsTest = LocaleFixture;

TEST_F(LocalizationSettingsTest, LooksUpInTheSelectedLocaleWithFallbacks) {
    struct Case {
        LocalePtr locale;
        const char* key;
        const char* expected;
    };
    // The one argument fills {0}. "OnlyEnglish" has no entry under "ar-SA" or "ar", so with arSa
    // selected the lookup goes past both and ends at the English text.
    const FormatArg name[] = {FormatArg::Text("Sara")};
    const Case cases[] = {
        {en, "Hello", "Hello, Sara!"},
        {arSa, "Hello", "مرحباً، Sara!"},  // from the language "ar"
        {arSa, "Plain", "نص Sara"},        // the exact code first
        {arSa, "OnlyEnglish", "Only in English"},
        {nullptr, "Hello", "Hello, Sara!"},  // no locale: the fallback locale
    };
    for (const auto& c : cases) {
        settings.SetSelectedLocale(c.locale);
        EXPECT_EQ(settings.GetLocalizedString("T", c.key, name), c.expected) << c.key;
    }
}

// With both the full locale and its language present, the full locale is
// tried first, in the lookup of an entry and in the choice of the start-up
// locale; the language serves only where the full locale has nothing.
TEST_F(LocalizationSettingsTest, TheFullLocaleComesBeforeItsLanguage) {
    StringTable table("Both");
    table.AddEntry("ar", "Greeting", "language");
    table.AddEntry("ar-SA", "Greeting", "full locale");
    table.AddEntry("ar", "Farewell", "language only");
    settings.AddTable(std::move(table));
    settings.SetSelectedLocale(arSa);
    EXPECT_EQ(settings.GetLocalizedString("Both", "Greeting"), "full locale");
    EXPECT_EQ(settings.GetLocalizedString("Both", "Farewell"), "language only");

    // The bare language stands before the full locale here, so a selector that took the first
    // locale with a matching language would wrongly give ar for "ar-SA". For "ar-EG" there is no
    // exact match, and ar is the answer.
    LocalePtr ar = MakeLocale("ar");
    LocalesProvider languageListedFirst({en, ar, arSa});
    EXPECT_EQ(SystemLocaleSelector("ar-SA").GetStartupLocale(languageListedFirst), arSa);
    EXPECT_EQ(SystemLocaleSelector("ar-EG").GetStartupLocale(languageListedFirst), ar);
}

// Without arguments no formatting takes place, so the braces come through untouched and are not
// reported as a missing argument.
TEST_F(LocalizationSettingsTest, WithoutArgumentsTheTextIsAsWritten) {
    settings.SetSelectedLocale(en);
    EXPECT_EQ(settings.GetLocalizedString("T", "Plain"), "Plain {0} text");
}

// Both failures return the key, so a caller still has something to show. They differ in the log: a
// missing entry is a warning, a missing table an error.
TEST_F(LocalizationSettingsTest, MissingEntriesAndTablesGiveTheKeyAndAreLogged) {
    LogCapture log;
    settings.SetSelectedLocale(en);
    EXPECT_EQ(settings.GetLocalizedString("T", "Nope"), "Nope");
    EXPECT_EQ(log.Count(LogLevel::Warning, "'Nope'"), 1);
    EXPECT_EQ(settings.GetLocalizedString("Other", "Hello"), "Hello");
    EXPECT_EQ(log.Count(LogLevel::Error, "'Other'"), 1);
}

// One argument covers {0} but not {1}. The whole text then stays raw, rather than coming out half
// filled as "x and {1}", and one error names the entry.
TEST_F(LocalizationSettingsTest, PlaceholdersBeyondTheArgumentsLeaveTheTextUnformatted) {
    LogCapture log;
    StringTable table("Bad");
    table.AddEntry("en", "Two", "{0} and {1}");
    settings.AddTable(std::move(table));
    settings.SetSelectedLocale(en);
    const FormatArg one[] = {FormatArg::Text("x")};
    EXPECT_EQ(settings.GetLocalizedString("Bad", "Two", one), "{0} and {1}");
    EXPECT_EQ(log.Count(LogLevel::Error, "'Two'"), 1);
}

// Selecting arSa a second time raises nothing, while going from a locale to none counts as a
// change. Listeners must therefore accept a null locale, as this one does.
TEST_F(LocalizationSettingsTest, ChangedEventFiresOnlyForAnotherLocale) {
    std::vector<std::string> seen;
    settings.SelectedLocaleChanged.AddListener(
        [&](const LocalePtr& locale) { seen.push_back(locale ? locale->Identifier().Code() : "none"); });
    settings.SetSelectedLocale(arSa);
    settings.SetSelectedLocale(arSa);
    settings.SetSelectedLocale(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"ar-SA", "none"}));
}

// A selector with a preset outcome: a locale, null for "no answer", or an exception. It writes its
// name to the shared list before it throws, so a failing selector still shows up in the order of
// calls. The list is held by reference and must outlive any call.
class FixedSelector : public IStartupLocaleSelector {
public:
    FixedSelector(LocalePtr answer, std::vector<std::string>& calls, std::string name, bool fail = false)
        : answer_(std::move(answer)), calls_(calls), name_(std::move(name)), fail_(fail) {}
    LocalePtr GetStartupLocale(const ILocalesProvider&) override {
        calls_.push_back(name_);
        if (fail_) throw InvalidOperationException("selector broke");
        return answer_;
    }

private:
    LocalePtr answer_;
    std::vector<std::string>& calls_;
    std::string name_;
    bool fail_;
};

// A null answer and an exception both pass the question on to the next selector; the exception is
// also logged. "english" is missing from the calls because "arabic" has already answered.
TEST_F(LocalizationSettingsTest, StartupSelectorsAreAskedInOrderUntilOneAnswers) {
    LogCapture log;
    std::vector<std::string> calls;
    settings.StartupSelectors() = {std::make_shared<FixedSelector>(nullptr, calls, "none"),
                                   std::make_shared<FixedSelector>(nullptr, calls, "broken", true),
                                   std::make_shared<FixedSelector>(arSa, calls, "arabic"),
                                   std::make_shared<FixedSelector>(en, calls, "english")};
    auto operation = settings.GetInitializationOperation();
    EXPECT_EQ(calls, (std::vector<std::string>{"none", "broken", "arabic"}));
    EXPECT_EQ(settings.GetSelectedLocale(), arSa);
    EXPECT_EQ(log.Count(LogLevel::Exception, "selector broke"), 1);
    // Asking again returns the same operation, so initialisation is not started a second time.
    EXPECT_EQ(settings.GetInitializationOperation(), operation);
}

// Neither "fr-FR" nor its language "fr" is offered, so the only selector has no answer and the
// first locale in the provider's list, en, is taken.
TEST_F(LocalizationSettingsTest, WithoutAnAnswerTheFirstLocaleIsSelected) {
    settings.StartupSelectors() = {std::make_shared<SystemLocaleSelector>("fr-FR")};
    settings.GetInitializationOperation();
    EXPECT_EQ(settings.GetSelectedLocale(), en);
}

// No bare "ar" is offered here, so "ar-EG" settles for ar-SA, another region of the same language.
// An empty system code gives null, which leaves the choice to whatever comes next. Underscores and
// letter case make no difference to a match.
TEST_F(LocalizationSettingsTest, SystemSelectorFallsBackToTheLanguage) {
    LocalesProvider locales({en, arSa});
    EXPECT_EQ(SystemLocaleSelector("ar-EG").GetStartupLocale(locales), arSa);
    EXPECT_EQ(SystemLocaleSelector("en_GB").GetStartupLocale(locales), en);
    EXPECT_EQ(SystemLocaleSelector("").GetStartupLocale(locales), nullptr);
    EXPECT_EQ(SpecificLocaleSelector("AR-sa").GetStartupLocale(locales), arSa);
}

// The operation stays open until a frame has run, which leaves the caller time to add its
// callback. The first callback must not run inside OnCompleted; the second, added after
// completion, must.
TEST_F(LocalizationSettingsTest, InitialisationCompletesOnALaterFrame) {
    auto operation = settings.GetInitializationOperation();
    int completed = 0;
    operation->OnCompleted([&] { ++completed; });
    EXPECT_FALSE(operation->IsDone());
    sim.Step(0.02);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(completed, 1);
    operation->OnCompleted([&] { ++completed; });  // late: at once
    EXPECT_EQ(completed, 2);
}

TEST_F(LocalizationSettingsTest, LoadsTableFilesAndOffersTheirLocales) {
    LogCapture log;
    const auto file = world.dataDirectory() / "Menu_Text.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadTableFile reads it. A named stream would have to be closed first.
    std::ofstream(file) << R"({"table": "Menu", "locales": {"fr": {"Play": "Jouer"}, "en": {"Play": "Play"}}})";
    EXPECT_TRUE(settings.LoadTableFile(file));
    EXPECT_FALSE(settings.LoadTableFile(world.dataDirectory() / "missing.json"));
    EXPECT_EQ(log.Count(LogLevel::Error, "missing.json"), 1);

    // The offered locales now come from the tables loaded so far, so this call follows the
    // loading. "T" brings ar, ar-SA and en, "Menu" brings fr and en; en is listed once and the
    // codes come out sorted.
    settings.OfferTableLocales();
    std::vector<std::string> codes;
    for (const auto& locale : settings.GetAvailableLocales()->Locales()) codes.push_back(locale->Identifier().Code());
    EXPECT_EQ(codes, (std::vector<std::string>{"ar", "ar-SA", "en", "fr"}));
    settings.SetSelectedLocale(settings.GetAvailableLocales()->GetLocale(LocaleIdentifier("fr")));
    EXPECT_EQ(settings.GetLocalizedString("Menu", "Play"), "Jouer");
}

// Adding a second World does not make it the current one: the fixture's scope still holds, so
// Current gives the first World's service.
TEST_F(LocalizationSettingsTest, EachWorldHasItsOwnService) {
    engine::World& other = sim.AddWorld("other");
    EXPECT_NE(&LocalizationSettings::Of(other), &settings);
    EXPECT_EQ(LocalizationSettings::Current(), &settings);
}

}  // namespace
}  // namespace hs::locale
