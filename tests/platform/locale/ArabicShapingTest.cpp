#include "platform/locale/ArabicShaping.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Text.h"

namespace hs::locale {
namespace {

std::u32string CodePoints(const std::string& text) { return Text::CodePoints(text); }

struct Golden {
    const char* name;
    const char* input;
    std::u32string visual;
};

// Expected forms from the joining rules and the bidi algorithm: a seen
// before lam takes its initial form, lam-alef becomes one ligature (final
// after a joining letter, isolated after a non-joining one), dal and alef
// never join to the left; the line is reversed, then runs of Latin letters and
// numbers are turned back to read left to right.
class ArabicGoldenTest : public testing::TestWithParam<Golden> {};

TEST_P(ArabicGoldenTest, GivesVisualPresentationForms) {
    EXPECT_EQ(CodePoints(ShapeArabic(GetParam().input)), GetParam().visual);
}

INSTANTIATE_TEST_SUITE_P(
    Shaping, ArabicGoldenTest,
    testing::Values(
        // salam: seen initial, lam-alef final ligature, meem isolated.
        Golden{"Word", "سلام", U"\uFEE1\uFEFC\uFEB3"},
        // A fatha stays and follows its letter in visual order.
        Golden{"DiacriticKept", "سَلام", U"\uFEE1\uFEFC\uFEB3\u064E"},
        // Lam-alef at the start of a word takes the isolated ligature.
        Golden{"LamAlefIsolated", "لا", U"\uFEFB"},
        // Digits between Arabic words stay as written and read left to right.
        Golden{"DigitsInArabic", "عدد 25 لاعب", U"\uFE90\uFECB\uFEFB 25 \uFEA9\uFEAA\uFECB"},
        // A Latin run with a number after it is one left-to-right run.
        Golden{"LatinAndDigits", "سلام abc 123", U"abc 123 \uFEE1\uFEFC\uFEB3"},
        // Brackets around a letter in a right-to-left run are mirrored.
        Golden{"Brackets", "(ب)", U"(\uFE8F)"},
        // Each line is ordered by itself.
        Golden{"Lines", "اب\nجد", U"\uFE8F\uFE8D\n\uFEAA\uFE9F"},
        // Latin text alone reads as it is.
        Golden{"LatinOnly", "Player 7", U"Player 7"},
        Golden{"Empty", "", U""},
        // A filler in the input is not mistaken for a ligature's filler.
        Golden{"InputFiller", "\xEF\xBB\xBF" "ب", U"\uFE8F\uFEFF"},
        // U+FFFD is neutral: at the end of a right-to-left line it goes left.
        Golden{"InvalidUtf8", "a\xFF", U"\uFFFDa"}),
    [](const testing::TestParamInfo<Golden>& info) { return std::string(info.param.name); });

TEST(ArabicShapingOptionsTest, DropsDiacriticsAndWritesHinduDigitsWhenAsked) {
    ArabicShapingOptions options;
    options.keepTashkeel = false;
    options.hinduDigits = true;
    EXPECT_EQ(CodePoints(ShapeArabic("سَلام 12", options)), U"\u0661\u0662 \uFEE1\uFEFC\uFEB3");
}

}  // namespace
}  // namespace hs::locale
