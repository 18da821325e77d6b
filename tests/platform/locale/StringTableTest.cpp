/*
 * Tests the data beneath the localisation service: string tables read from JSON, locale
 * identifiers, and the provider that holds the offered locales. Locale codes are brought to one
 * form with dashes, so files and callers may write "ar_SA" or "ar-SA" for the same locale.
 * Malformed tables are refused with an exception rather than read in part.
 */
#include "platform/locale/StringTable.h"

#include <gtest/gtest.h>

#include "platform/core/Exception.h"
#include "platform/locale/Locale.h"

namespace hs::locale {
namespace {

TEST(StringTableTest, ReadsEntriesPerLocaleAndWritesCodesWithDashes) {
    const auto table = StringTable::FromJson(R"({"table": "T", "locales": {
        "en": {"Greeting": "Hello, {0}!"}, "ar_SA": {"Greeting": "مرحباً، {0}!"}}})");
    EXPECT_EQ(table.Name(), "T");
    // A missing key or locale gives a null pointer, so the assertion must stop the test before the
    // pointer is dereferenced.
    ASSERT_NE(table.GetEntry("en", "Greeting"), nullptr);
    EXPECT_EQ(*table.GetEntry("en", "Greeting"), "Hello, {0}!");
    ASSERT_NE(table.GetEntry("ar-SA", "Greeting"), nullptr);
    EXPECT_EQ(table.GetEntry("ar-SA", "Missing"), nullptr);
    EXPECT_EQ(table.GetEntry("fr", "Greeting"), nullptr);
    EXPECT_EQ(table.LocaleCodes(), (std::vector<std::string>{"ar-SA", "en"}));
}

TEST(StringTableTest, RefusesMalformedData) {
    // Each case breaks one rule: not JSON, wrong root type, table name absent, not a string or
    // empty, no locales, a locale that is not an object, a text that is not a string, an empty
    // key, and a byte that is not valid UTF-8.
    const char* cases[] = {
        "not json",
        "[]",
        R"({"locales": {}})",
        R"({"table": 3, "locales": {}})",
        R"({"table": "", "locales": {}})",
        R"({"table": "T"})",
        R"({"table": "T", "locales": {"en": "text"}})",
        R"({"table": "T", "locales": {"en": {"Key": 5}}})",
        R"({"table": "T", "locales": {"en": {"": "text"}}})",
        "{\"table\": \"T\", \"locales\": {\"en\": {\"Key\": \"\xFF\"}}}",
    };
    for (const char* json : cases) {
        // Either of two exception types will do, which EXPECT_THROW cannot express. Another
        // Exception type fails with its name in the message.
        try {
            StringTable::FromJson(json);
            ADD_FAILURE() << "accepted: " << json;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.TypeName() == "FormatException" || e.TypeName() == "ArgumentException")
                << json << " -> " << e.TypeName();
        }
    }
}

TEST(StringTableTest, MissingFileIsAnIoError) {
    EXPECT_THROW(StringTable::LoadFile("/nonexistent/Runtime_Text.json"), IOException);
}

TEST(LocaleTest, IdentifierUsesDashesAndComparesIgnoringCase) {
    const LocaleIdentifier id("ar_SA");
    EXPECT_EQ(id.Code(), "ar-SA");
    EXPECT_EQ(id.Language(), "ar");
    EXPECT_EQ(LocaleIdentifier("en").Language(), "en");
    EXPECT_TRUE(id == LocaleIdentifier("AR-sa"));
    EXPECT_FALSE(id == LocaleIdentifier("ar"));
}

// A given name wins over the derived one, and an empty code is refused when the locale is made.
TEST(LocaleTest, NameDefaultsToTheLanguageName) {
    EXPECT_EQ(MakeLocale("ar")->LocaleName(), "Arabic");
    EXPECT_EQ(MakeLocale("en", "English (mine)")->LocaleName(), "English (mine)");
    EXPECT_THROW(MakeLocale(""), ArgumentException);
}

TEST(LocaleTest, ProviderFindsByIdentifierAndKeepsOneLocalePerCode) {
    LocalesProvider provider({MakeLocale("en"), MakeLocale("ar-SA")});
    // "AR_sa" equals "ar-SA" once the separator and letter case are set aside, so the provider
    // stays at two locales and the lookup still gives the code "ar-SA".
    provider.AddLocale(MakeLocale("AR_sa"));
    ASSERT_EQ(provider.Locales().size(), 2u);
    ASSERT_NE(provider.GetLocale(LocaleIdentifier("ar_sa")), nullptr);
    EXPECT_EQ(provider.GetLocale(LocaleIdentifier("ar_sa"))->Identifier().Code(), "ar-SA");
    EXPECT_EQ(provider.GetLocale(LocaleIdentifier("fr")), nullptr);
}

}  // namespace
}  // namespace hs::locale
