/*
 * Pins down text handling on UTF-8 strings where the unit is the code point, not the byte and not
 * the character a reader sees. Most tests run a table of cases through several functions at once,
 * so that related functions are also held to agree with each other. Ill-formed bytes are legal
 * input: they count and read as U+FFFD, and a test with random bytes checks that rule beyond the
 * hand-picked cases.
 */
#include <gtest/gtest.h>

#include "platform/core/Exception.h"
#include "platform/core/Random.h"
#include "platform/core/Text.h"

namespace hs {
namespace {

// U+1F468 ZWJ U+1F469 ZWJ U+1F467: one family emoji, five code points.
constexpr const char* kFamily = "\U0001F468\u200D\U0001F469\u200D\U0001F467";

// A cut may fall inside a visible character but not inside an encoded one. Two code points of the
// family emoji are the man and the joiner, which is valid UTF-8 though it no longer shows a
// family.
TEST(Text, CutsCountCodePointsAndNeverSplitASequence) {
    struct Case {
        std::string text;
        std::size_t length;
        std::size_t cut;
        std::string expected;
    };
    const Case cases[] = {
        {"Player", 6, 3, "Pla"},
        {"مرحبا بكم", 9, 5, "مرحبا"},
        {"\U0001F600\U0001F600x", 3, 1, "\U0001F600"},
        {kFamily, 5, 2, "\U0001F468\u200D"},
        {"e\u0301te", 4, 1, "e"},  // a combining mark is a character of its own
        {"short", 5, 32, "short"},
        {"", 0, 4, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Text::Length(c.text), c.length);
        EXPECT_EQ(Text::Cut(c.text, c.cut), c.expected);
        // Runs one past the length, so the empty cut, the whole text and a request longer than the
        // text are all covered.
        for (std::size_t n = 0; n <= c.length + 1; ++n) {
            const std::string cut = Text::Left(c.text, n);
            EXPECT_TRUE(Text::IsValidUtf8(cut)) << n;
            EXPECT_EQ(Text::Length(cut), std::min(n, c.length));
        }
    }
}

TEST(Text, SubstringTakesCodePointsAndRejectsRangesOutsideTheText) {
    // The text has four code points in seven bytes. Index 1 and length 2 select the emoji and the
    // b, which are bytes 1 to 5.
    EXPECT_EQ(Text::Substring("a\U0001F600bc", 1, 2), "\U0001F600b");
    // A start equal to the length is still allowed and gives an empty string; one further throws.
    EXPECT_EQ(Text::Substring("a\U0001F600bc", 4, 0), "");
    EXPECT_EQ(Text::Substring("سلام", 2), "ام");
    EXPECT_THROW(Text::Substring("abc", 4), ArgumentOutOfRangeException);
    // 2 + 3 is past the four code points but within the seven bytes, so a check done in bytes
    // would let it through.
    EXPECT_THROW(Text::Substring("a\U0001F600bc", 2, 3), ArgumentOutOfRangeException);
}

TEST(Text, TrimRemovesUnicodeWhiteSpaceOnly) {
    struct Case {
        const char* text;
        const char* trimmed;
        const char* start;
        const char* end;
    };
    const Case cases[] = {
        {"  Ali \t\n", "Ali", "Ali \t\n", "  Ali"},
        {"\u00A0\u3000اسم\u2003\u00A0", "اسم", "اسم\u2003\u00A0", "\u00A0\u3000اسم"},
        {"\u200Bname\u200B", "\u200Bname\u200B", "\u200Bname\u200B", "\u200Bname\u200B"},  // zero width is no space
        {"a  b", "a  b", "a  b", "a  b"},
        {"\u3000 \u00A0", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Text::Trim(c.text), c.trimmed);
        EXPECT_EQ(Text::TrimStart(c.text), c.start);
        EXPECT_EQ(Text::TrimEnd(c.text), c.end);
    }
    EXPECT_TRUE(Text::IsNullOrWhiteSpace(""));
    EXPECT_TRUE(Text::IsNullOrWhiteSpace("\u3000\u00A0\t"));
    EXPECT_FALSE(Text::IsNullOrWhiteSpace("\u200B"));
}

// Simple folding maps one code point to one code point, so strings with different numbers of code
// points cannot be equal: the sharp s does not match SS.
TEST(Text, IgnoringCaseUsesSimpleFolding) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"BURGER JOINT", "burger joint", true},
        {"\u00DF", "\u1E9E", true},    // sharp s and capital sharp s
        {"stra\u00DFe", "STRASSE", false},  // no one-to-many folding
        {"\u0130", "i", false},        // dotted capital I folds to itself
        {"I", "\u0131", false},        // and dotless i stays apart from I
        {"\u03A3\u0391\u03A3", "\u03C3\u03B1\u03C2", true},  // final sigma
        {"Office", "Offic", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(Text::EqualsIgnoreCase(c.a, c.b), c.equal);
        // Comparing and testing for equality must agree, or a sorted lookup would find different
        // entries than a direct match.
        EXPECT_EQ(Text::CompareIgnoreCase(c.a, c.b) == 0, c.equal);
    }
    // Plain byte order would give the opposite answer here and in the next line, since capital
    // letters come before small ones in ASCII.
    EXPECT_LT(Text::CompareIgnoreCase("apple", "BANANA"), 0);
    EXPECT_GT(Text::CompareIgnoreCase("Zebra", "apple"), 0);
    // The text that is a prefix of the other sorts first.
    EXPECT_LT(Text::CompareIgnoreCase("abc", "ABCD"), 0);

    EXPECT_TRUE(Text::EqualsIgnoreCaseAscii("Office", "OFFICE"));
    // The ASCII form folds only A to Z, so accented letters match only when their bytes are the
    // same.
    EXPECT_FALSE(Text::EqualsIgnoreCaseAscii("\u00E9", "\u00C9"));
}

TEST(Text, CaseMappingKeepsTheLength) {
    EXPECT_EQ(Text::ToUpper("ab3d9x"), "AB3D9X");
    // The sharp s stays as it is, because its full upper case is the two letters SS and would
    // change the length.
    EXPECT_EQ(Text::ToUpper("stra\u00DFe"), "STRA\u00DFE");
    // The length kept is in code points: the dotted capital takes two bytes and the i one.
    // Lower-casing gives a plain i here although the folding test holds the two apart, so
    // comparing lower-cased strings is no substitute for EqualsIgnoreCase.
    EXPECT_EQ(Text::ToLower("\u0130STANBUL"), "istanbul");
    EXPECT_EQ(Text::ToUpper("مرحبا"), "مرحبا");
}

TEST(Text, IllFormedInputReadsAsReplacementCharacters) {
    struct Case {
        std::string bytes;
        std::string sanitized;
    };
    const std::string r = "\uFFFD";
    // A sequence that starts well and breaks off becomes one replacement, while bytes that cannot
    // belong together are replaced one by one. E2 82 is a good start, so it gives one. After ED
    // only 80 to 9F may follow, so ED, A0 and 80 give three.
    const Case cases[] = {
        {"ab\x80" "cd", "ab" + r + "cd"},          // stray continuation byte
        {"x\xE2\x82", "x" + r},                    // truncated sequence is one character
        {"\xC0\xAF", r + r},                       // overlong form
        {"\xED\xA0\x80", r + r + r},               // encoded surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},       // above U+10FFFF
        {"\xFF" "\U0001F600", r + "\U0001F600"},
    };
    for (const auto& c : cases) {
        // The trace shows the sanitized form because the raw bytes are not printable text.
        SCOPED_TRACE(Text::Sanitize(c.bytes));
        EXPECT_FALSE(Text::IsValidUtf8(c.bytes));
        EXPECT_EQ(Text::Sanitize(c.bytes), c.sanitized);
        // Length, Sanitize and CodePoints must split bad bytes in the same way, or an index found
        // with one would be wrong for another.
        EXPECT_EQ(Text::Length(c.bytes), Text::Length(c.sanitized));
        EXPECT_EQ(Text::FromCodePoints(Text::CodePoints(c.bytes)), c.sanitized);
    }
    EXPECT_TRUE(Text::IsValidUtf8(kFamily));
    EXPECT_EQ(Text::Sanitize(kFamily), kFamily);
}

TEST(Text, InvisibleControlsAreRemovedAndVisibleTextStays) {
    struct Case {
        std::string text;
        std::string visible;
    };
    // The explicit length keeps the zero byte, which would otherwise end the string. The literal
    // is split after \x7F because a hex escape takes in all hex digits that follow, and B is one.
    const Case cases[] = {
        {std::string("A\0B", 3), "AB"},
        {"A\x7F" "B\x01\x1B[31m", "AB[31m"},        // DEL, other controls, an escape sequence
        {"line\nbreak\ttab\r", "linebreaktab"},
        {"\u202Egnp.exe", "gnp.exe"},                  // right-to-left override
        {"B\u200Bob\u200C\u200D\u2060\uFEFF", "Bob"},   // zero-width characters
        {"\u2066x\u2069\u200E\u200F\u061C", "x"},      // isolates and marks
        {"a\u2028b\u2029c\u0085", "abc"},             // line and paragraph separators, next line
        {"\xC2\xAD" "soft", "soft"},                    // soft hyphen
        {"bad\xFF", "bad\uFFFD"},
        {"Sam \u0633\u0627\u0645 \u00E9\u0301 \u00A0\U0001F600", "Sam \u0633\u0627\u0645 \u00E9\u0301 \u00A0\U0001F600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.visible);
        EXPECT_EQ(Text::RemoveInvisibleControls(c.text), c.visible);
    }
}

TEST(Text, ArbitraryBytesNeverBreakTheDecoder) {
    Random random(7);
    for (int round = 0; round < 2000; ++round) {
        // Range leaves out its maximum, so the strings have 0 to 11 bytes and each byte takes
        // values from 0 to 255. The fixed seed makes a failing round repeatable.
        std::string bytes(static_cast<std::size_t>(random.Range(0, 12)), '\0');
        for (char& b : bytes) b = static_cast<char>(random.Range(0, 256));
        const std::string clean = Text::Sanitize(bytes);
        ASSERT_TRUE(Text::IsValidUtf8(clean));
        ASSERT_EQ(Text::Length(clean), Text::Length(bytes));
        // U+FFFD takes three bytes, so a cut that replaced a lone bad byte would be longer than
        // its input.
        ASSERT_LE(Text::Cut(bytes, 3).size(), bytes.size());
        // The results are dropped: on such input these calls only have to return.
        Text::Trim(bytes);
        Text::ToUpper(bytes);
    }
}

TEST(Text, CodePointsRoundTripAndUnencodableValuesAreReplaced) {
    EXPECT_EQ(Text::CodePoints(kFamily), U"\U0001F468\u200D\U0001F469\u200D\U0001F467");
    EXPECT_EQ(Text::FromCodePoints(U"\u0628\U0001F600"), "\u0628\U0001F600");
    // D800 is a surrogate and 110000 is the first value above the Unicode range; neither has a
    // UTF-8 form, and the letter between them must survive.
    EXPECT_EQ(Text::FromCodePoints(std::u32string{0xD800, U'a', 0x110000}), "\uFFFDa\uFFFD");
}

TEST(Text, ReplaceSplitAndJoin) {
    // The new text contains the searched one, so what was put in must not be searched again.
    EXPECT_EQ(Text::Replace("a-b-c", "-", "--"), "a--b--c");
    // Matches are taken from the left and do not overlap: the first two letters become b and the
    // third is left over.
    EXPECT_EQ(Text::Replace("aaa", "aa", "b"), "ba");
    EXPECT_THROW(Text::Replace("abc", "", "x"), ArgumentException);

    using Parts = std::vector<std::string>;
    EXPECT_EQ(Text::Split("ar-SA", "-"), (Parts{"ar", "SA"}));
    // Four separators always make five parts, with empty ones at the ends and between neighbours,
    // unless the third argument drops them.
    EXPECT_EQ(Text::Split(",a,,b,", ","), (Parts{"", "a", "", "b", ""}));
    EXPECT_EQ(Text::Split(",a,,b,", ",", true), (Parts{"a", "b"}));
    // An empty separator splits nothing and gives the whole text back, whereas Replace throws on
    // an empty search text.
    EXPECT_EQ(Text::Split("abc", ""), (Parts{"abc"}));
    EXPECT_EQ(Text::Join({"a", "", "b"}, ", "), "a, , b");
    EXPECT_EQ(Text::Join({}, ", "), "");

    EXPECT_TRUE(Text::Contains("Burger Joint", "er J"));
    EXPECT_FALSE(Text::Contains("Burger Joint", "joint"));
    EXPECT_TRUE(Text::StartsWith("[FusionRoomFlow] x", "[FusionRoomFlow]"));
    EXPECT_TRUE(Text::EndsWith("name\u00A0", "\u00A0"));
}

TEST(Text, CharacterClassesFollowUnicodeCategories) {
    EXPECT_TRUE(Text::IsLetter(U'\u0628'));      // Arabic beh
    EXPECT_TRUE(Text::IsLetter(U'\u4E2D'));
    EXPECT_FALSE(Text::IsLetter(U'\u0301'));     // combining mark
    EXPECT_TRUE(Text::IsDigit(U'\u0663'));       // Arabic-Indic three
    EXPECT_FALSE(Text::IsDigit(U'\u00BD'));      // a fraction is no decimal digit
    EXPECT_FALSE(Text::IsLetterOrDigit(U'_'));
    EXPECT_TRUE(Text::IsLetterOrDigit(U'7'));
    EXPECT_TRUE(Text::IsWhiteSpace(U'\u3000'));
    EXPECT_TRUE(Text::IsWhiteSpace(U'\u00A0'));
    EXPECT_FALSE(Text::IsWhiteSpace(U'\u200B'));
}

}  // namespace
}  // namespace hs
