/*
 * Follows a text from its key to what is shown: lookup in the selected language, insertion of the
 * arguments and, for Arabic only, shaping into joined letter forms in left-to-right display order.
 * A test adds its entries, commits them and selects a locale before it calls GameText. Arabic
 * results are checked as code points or against ShapeArabic applied to the whole sentence.
 */
#include "foundation/GameText.h"

#include "LocaleTestWorld.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/locale/ArabicShaping.h"

namespace hs {
namespace {

using GameTextTest = LocaleTestWorld;

// Lets expected Arabic be written as escapes in display order, which an editor would rearrange if
// the letters stood there themselves.
std::u32string CodePoints(const std::string& text) { return Text::CodePoints(text); }

TEST(GameTextArabicCodeTest, OnlyTheLanguagePartBeforeADashCounts) {
    struct Case {
        const char* code;
        bool arabic;
    };
    // "arz" is a different language and not a prefix match, an underscore does not separate, and
    // "-ar" has nothing before its dash.
    for (const auto& c : {Case{"ar", true}, Case{"AR", true}, Case{"ar-EG", true}, Case{"Ar-sa", true},
                          Case{"ar_EG", false}, Case{"arz", false}, Case{"fa", false}, Case{"", false},
                          Case{"-ar", false}})
        EXPECT_EQ(GameText::IsArabicLocaleCode(c.code), c.arabic) << c.code;
}

TEST_F(GameTextTest, FormatsArgumentsAndShapesOnlyInArabic) {
    table.AddEntry("en", "Gameplay_PlayerFound", "{0} found {1}!");
    table.AddEntry("ar", "Gameplay_PlayerFound", "عثر {0} على {1}!");
    Commit();

    Select("en");
    EXPECT_EQ(GameText::Get("Gameplay_PlayerFound", "Ali", "Omar"), "Ali found Omar!");

    // Right to left: the names stay readable, the '!' ends the sentence on
    // the left.
    Select("ar");
    // In reading order the sentence is word, Ali, word, Omar, '!'. The result lists these from the
    // left edge, so their order is reversed, and so are the letters of the Arabic words, but not
    // those of the names.
    EXPECT_EQ(CodePoints(GameText::Get("Gameplay_PlayerFound", "Ali", "Omar")),
              U"!Omar \uFEF0\uFEE0\uFECB Ali \uFEAE\uFE9C\uFECB");

    settings.SetSelectedLocale(nullptr);  // no locale: the fallback text, unshaped
    EXPECT_EQ(GameText::Get("Gameplay_PlayerFound", "Ali", "Omar"), "Ali found Omar!");
}

TEST_F(GameTextTest, ArabicWithARegionIsShaped) {
    Offer({"en", "ar-EG"});
    Select("ar-EG");
    // Four letters become three code points, because lam and alef join into one ligature. From the
    // left: meem, the ligature, seen.
    EXPECT_EQ(CodePoints(GameText::ForDisplay("سلام")), U"\uFEE1\uFEFC\uFEB3");
}

TEST_F(GameTextTest, ForDisplayLeavesTextAloneOutsideArabic) {
    Select("en");
    EXPECT_EQ(GameText::ForDisplay("سلام <b>x</b>"), "سلام <b>x</b>");
    Select("ar");
    EXPECT_EQ(GameText::ForDisplay(""), "");
}

TEST_F(GameTextTest, RichTextTagsStayAndEachRunIsShapedByItself) {
    Select("ar");
    struct Case {
        const char* name;
        const char* input;
        std::u32string display;
    };
    // A tag splits the text into runs, and a run's outer spaces change sides with it. In
    // UnclosedTag the space before "<b" moves to the far left, while "<b" itself stays last and
    // unchanged. A run of spaces alone is kept as it is.
    const Case cases[] = {
        // The run after the tag is shaped alone: its leading space ends up
        // on the left of the ligature.
        {"ColourPair", "<color=#fff>سلام</color> لا", U"<color=#fff>\uFEE1\uFEFC\uFEB3</color>\uFEFB "},
        {"SpacesBetweenTags", "<b>   </b>", U"<b>   </b>"},
        {"UnclosedTag", "سلام <b", U" \uFEE1\uFEFC\uFEB3<b"},
        // A '>' outside a tag is text; shaped right to left it is mirrored.
        {"StrayClose", "<b>ب>ا</b>", U"<b>\uFE8D<\uFE8F</b>"},
        {"NoTags", "سلام", U"\uFEE1\uFEFC\uFEB3"},
    };
    for (const auto& c : cases) EXPECT_EQ(CodePoints(GameText::ForDisplay(c.input)), c.display) << c.name;
}

TEST_F(GameTextTest, ARawMapNameIsShapedOnceInsideItsSentence) {
    table.AddEntry("ar", "WhiteBoard_Map", "الخريطة: {0}");
    table.AddEntry("ar", "Map_Office", "المكتب");
    Commit();
    Select("ar");
    // The raw name is still in reading order, which is what an argument of Get must be. Get shapes
    // the whole sentence, so a name that was already shaped would be reversed a second time. The
    // lower-case "office" also shows that case is ignored.
    const std::string raw = GameText::MapNameRaw("office");
    EXPECT_EQ(raw, "المكتب");
    EXPECT_EQ(GameText::Get("WhiteBoard_Map", raw), locale::ShapeArabic("الخريطة: المكتب"));
    EXPECT_EQ(GameText::MapName("Office"), locale::ShapeArabic("المكتب"));
}

TEST_F(GameTextTest, AMissingKeyShowsTheServiceFallbackAndRaisesNothing) {
    LogCapture log;
    Commit();
    Select("ar");
    EXPECT_EQ(GameText::Get("No_Such_Key"), "No_Such_Key");
    // The call with an argument must fall back in the same way. Each lookup warns once, hence two
    // warnings.
    EXPECT_EQ(GameText::Get("No_Such_Key", 3), "No_Such_Key");
    EXPECT_EQ(log.Count(LogLevel::Warning, "No_Such_Key"), 2);
}

TEST_F(GameTextTest, HelpersPickTheirKeys) {
    // Each entry's text names its language and key, so the results below show which key a helper
    // picked.
    AddMarkedEntries({"Room_Status_GameEnded", "Room_Status_GameInProgress", "Room_Status_Waiting",
                      "Room_Error_GameEnded", "Room_Error_GameInProgress", "GameMode_Basic_Name",
                      "GameMode_Basic_Description", "GameMode_Infection_Name", "GameMode_Infection_Description",
                      "Map_Playground", "Map_Office", "Map_Random", "Map_Supermarket", "Map_BurgerJoint"});
    Select("en");
    // The helpers run while this table is built, so the locale must be selected before it. An
    // unknown state counts as waiting, an unknown mode name as Basic, and an unknown map name
    // comes back unchanged. "BurgerJoint" is such a name, because the known one has a space.
    const std::pair<std::string, const char*> cases[] = {
        {GameText::RoomStatus(GameState::GameEnded), "en:Room_Status_GameEnded"},
        {GameText::RoomStatus(GameState::GameInProgress), "en:Room_Status_GameInProgress"},
        {GameText::RoomStatus(GameState::Lobby), "en:Room_Status_Waiting"},
        {GameText::RoomStatus(static_cast<GameState>(7)), "en:Room_Status_Waiting"},
        {GameText::RoomUnavailableMessage(GameState::GameEnded), "en:Room_Error_GameEnded"},
        {GameText::RoomUnavailableMessage(GameState::Lobby), "en:Room_Error_GameInProgress"},
        {GameText::RoomUnavailableMessage(GameState::GameInProgress), "en:Room_Error_GameInProgress"},
        {GameText::GameModeName("INFECTION"), "en:GameMode_Infection_Name"},
        {GameText::GameModeName("Hide and seek"), "en:GameMode_Basic_Name"},
        {GameText::GameModeDescription("infection"), "en:GameMode_Infection_Description"},
        {GameText::GameModeDescription(""), "en:GameMode_Basic_Description"},
        {GameText::GameModeName(GameplayMode::Infection), "en:GameMode_Infection_Name"},
        {GameText::GameModeName(GameplayMode::Basic), "en:GameMode_Basic_Name"},
        {GameText::GameModeDescription(GameplayMode::Infection), "en:GameMode_Infection_Description"},
        {GameText::GameModeDescription(GameplayMode::Basic), "en:GameMode_Basic_Description"},
        {GameText::MapNameRaw("playground"), "en:Map_Playground"},
        {GameText::MapNameRaw("Office"), "en:Map_Office"},
        {GameText::MapNameRaw("Random"), "en:Map_Random"},
        {GameText::MapNameRaw("SUPERMARKET"), "en:Map_Supermarket"},
        {GameText::MapNameRaw("BURGER JOINT"), "en:Map_BurgerJoint"},
        {GameText::MapNameRaw("BurgerJoint"), "BurgerJoint"},
        {GameText::MapNameRaw("Moon Base"), "Moon Base"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].first, cases[i].second) << "case " << i;
}

TEST_F(GameTextTest, ALiveStringFollowsTheLanguage) {
    table.AddEntry("en", "Username_Label", "Hello, {0}!");
    table.AddEntry("ar", "Username_Label", "مرحباً، {0}!");
    Commit();
    Select("en");
    auto title = GameText::Localized("Username_Label");
    // Set before the first refresh, so that no text goes out with its placeholder unfilled.
    title.SetArguments(locale::MakeArguments(std::string("Sara")));
    std::vector<std::string> seen;
    // The listener receives text in reading order and has to shape it itself. ForDisplay looks at
    // the locale selected at the time of the call, so one listener serves both languages.
    title.StringChanged().AddListener([&](const std::string& text) { seen.push_back(GameText::ForDisplay(text)); });
    title.RefreshString();
    Select("ar");
    // One text from the refresh and one from the change of language. ASSERT, because the lines
    // below index both.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "Hello, Sara!");
    EXPECT_EQ(seen[1], locale::ShapeArabic("مرحباً، Sara!"));
}

}  // namespace
}  // namespace hs
