/*
 * Checks Format against tables of expected text, then against patterns it must refuse, and finally
 * against random ones. Arguments of many types go through the same call: numbers, text,
 * characters, booleans, enumerations with and without a ToString, and a class with a ToString
 * method. The small types at the top exist to reach those different paths. Results are computed
 * while the tables are built, so an unexpected exception ends the test before any row is compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/core/Format.h"
#include "platform/core/Random.h"

namespace hs {

// Enumerations straight in hs meet hs::ToString in the name lookup; in a
// namespace of their own they do not. Both must print by name.
enum class FormatTestState { Lobby, Match };
std::string ToString(FormatTestState s) { return s == FormatTestState::Lobby ? "Lobby" : "Match"; }
// Has no ToString of its own, so Format falls back to the number and prints 4.
enum class FormatTestBare { Only = 4 };

namespace {

enum class JoinMode { Player = 0, Spectator = 1 };
enum class Unnamed { A = 3 };

// Gives empty text for a value outside the enumeration. The case that casts 9 to JoinMode expects
// "9", so an empty name must lead back to the number.
const char* ToString(JoinMode m) {
    switch (m) {
        case JoinMode::Player: return "Player";
        case JoinMode::Spectator: return "Spectator";
    }
    return "";
}

struct Snapshot {
    std::string ToString() const { return "Reason=Busy"; }
};

TEST(Format, CompositePatterns) {
    const std::string name = "Ali";
    struct Case {
        std::string actual;
        const char* expected;
    };
    // Doubled braces stand for one literal brace, so "{{{0}}}" with 7 is an opening brace, the
    // value and a closing brace. A positive width pads on the left and a negative one on the
    // right. Spare arguments are ignored, a null C string prints as nothing, and braces inside an
    // argument are not read as a pattern again.
    const Case cases[] = {
        {Format("{0} timed out after {1} ms.", "JoinRoomStartGame", 5000), "JoinRoomStartGame timed out after 5000 ms."},
        {Format("{1}-{0}-{1}", "a", name), "Ali-a-Ali"},
        {Format("unused {0}", 1, 2), "unused 1"},
        {Format("{{0}} {{{0}}}", 7), "{0} {7}"},
        {Format("Host={0}, Connected={1}.", true, false), "Host=True, Connected=False."},
        {Format("{0}|{1}|{2}", JoinMode::Spectator, Unnamed::A, static_cast<JoinMode>(9)), "Spectator|3|9"},
        {Format("{0:D}", JoinMode::Spectator), "1"},
        {Format("{0} {1}", FormatTestState::Match, FormatTestBare::Only), "Match 4"},
        {Format("{0}", Snapshot{}), "Reason=Busy"},
        {Format("[{0,5}][{0,-5}][{1,3}]", "ab", "\u0645\u0631\u062D"), "[   ab][ab   ][\u0645\u0631\u062D]"},
        {Format("{0}{1}{2}", 'x', static_cast<const char*>(nullptr), U'\u0628'), "x\u0628"},
        {Format("{0} {1} {2}", std::int64_t{-9007199254740993}, std::uint64_t{18446744073709551615u}, -0), "-9007199254740993 18446744073709551615 0"},
        {Format("{0:F1}", "text ignores formats"), "text ignores formats"},
        {Format("{0}", "{1} is only text"), "{1} is only text"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(Format, NumberFormats) {
    struct Case {
        std::string actual;
        const char* expected;
    };
    // 2.25 is exact in binary, so it is a true half and goes to 2.3, away from zero. A negative
    // int in hex shows its 32 bits, so -1 is FFFFFFFF. Without a format the form depends on the
    // digits needed as well as on the size: 1e7f has one significant digit and turns into 1E+07,
    // while the larger 16777216.0f needs eight and is written out.
    const Case cases[] = {
        // fixed decimals: halves away from zero on the exact binary value
        {Format("{0:F1}", 2.25), "2.3"},
        {Format("{0:F1}", -2.25), "-2.3"},
        {Format("{0:F0}", 0.5), "1"},
        {Format("{0:F0}", 2.5), "3"},
        {Format("{0:F0}", 89.6f), "90"},
        {Format("{0:F2}", 0.125), "0.13"},
        {Format("{0:F2}", 1.005), "1.00"},  // 1.005 is stored just below the half
        {Format("{0:F1}", 9.96), "10.0"},
        {Format("{0:F1}", 3.0f), "3.0"},
        {Format("{0:F}", 1.0), "1.00"},
        {Format("{0:F3}", 1e21), "1000000000000000000000.000"},
        {Format("{0:F1}", 90), "90.0"},
        // negative values keep their sign when they round to zero
        {Format("{0:F1}", -0.04), "-0.0"},
        {Format("{0:F1}", 0.04), "0.0"},
        // integers
        {Format("{0:D2}", 7), "07"},
        {Format("{0:D2}", -7), "-07"},
        {Format("{0:D2}", 123), "123"},
        {Format("{0:00}:{1:00}", 1, 1), "01:01"},
        {Format("{0:x2}{1:X}", std::uint8_t{10}, -1), "0aFFFFFFFF"},
        {Format("{0:0.00}", 2.5f), "2.50"},
        // defaults: shortest text that reads back
        {Format("{0}", 0.1f), "0.1"},
        {Format("{0}", 1.0f), "1"},
        {Format("{0}", 0.1), "0.1"},
        {Format("{0}", 1e-05), "1E-05"},
        {Format("{0}", 0.0001), "0.0001"},
        {Format("{0}", 1.0f / 3.0f), "0.33333334"},
        {Format("{0}", 123456789012345.0), "123456789012345"},
        {Format("{0}", 1e15), "1E+15"},
        {Format("{0}", 1e7f), "1E+07"},
        {Format("{0}", 16777216.0f), "16777216"},
        {Format("{0}", std::numeric_limits<float>::max()), "3.4028235E+38"},
        {Format("{0}", -0.0), "-0"},
        {Format("{0} {1} {2:F1}", NAN, -INFINITY, INFINITY), "NaN -Infinity Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
    // The hs:: is needed here and in the next check: the ToString for JoinMode in the unnamed
    // namespace hides the outer overloads from plain lookup. FormatTestState does without it,
    // because its own namespace is searched for the argument.
    EXPECT_EQ(hs::ToString(2.25, "F1"), "2.3");
    EXPECT_EQ(hs::ToString(false), "False");
    EXPECT_EQ(ToString(FormatTestState::Lobby), "Lobby");
    EXPECT_EQ(EnumName(JoinMode::Player), "Player");
}

TEST(Format, BadPatternsThrow) {
    // With a single argument, "{1}" points past the end. The others are unclosed, have a stray
    // closing brace, an index that is missing or not a plain number, an empty width, or a brace
    // inside the format part.
    const char* patterns[] = {"{1}", "{0", "{0:F1", "x}", "{}", "{a}", "{-1}", "{0,}", "{0:F{1}}"};
    for (const char* p : patterns) EXPECT_THROW(Format(p, 1), FormatException) << p;
    EXPECT_THROW(Format("{0}"), FormatException);
    // D is for integers; a floating value is refused and not rounded.
    EXPECT_THROW(Format("{0:D2}", 1.5), FormatException);
    // Integers and floating values are tried separately, as each must refuse unknown formats by
    // itself.
    for (const char* letter : {"{0:Q}", "{0:C}", "{0:0x}"}) {
        EXPECT_THROW(Format(letter, 1), FormatException) << letter;
        EXPECT_THROW(Format(letter, 1.5), FormatException) << letter;
    }
    EXPECT_THROW(Format("{0:F1000}", 1.0), FormatException);
    // Enumerations accept D, as shown above, but not an arbitrary letter.
    EXPECT_THROW(Format("{0:Z}", JoinMode::Player), FormatException);
}

TEST(Format, ArbitraryPatternsEitherFormatOrThrowFormatException) {
    // Braces appear twice, which makes them more frequent and lets more of the patterns get as far
    // as a placeholder.
    const std::string alphabet = "{}{}0123,:-FDXxCG0.ab ";
    // A fixed seed gives the same 5000 patterns on every run, so a failure can be repeated.
    Random random(3);
    for (int round = 0; round < 5000; ++round) {
        std::string pattern(static_cast<std::size_t>(random.Range(1, 10)), ' ');
        // The size can be passed as the upper bound because Range leaves that bound out; the last
        // index drawn is size - 1.
        for (char& c : pattern) c = alphabet[static_cast<std::size_t>(random.Range(0, static_cast<int>(alphabet.size())))];
        try {
            // Four arguments make indexes 0 to 3 valid and mix a floating value, an integer, text
            // and a boolean. The result does not matter: an exception of another type leaves the
            // try block and fails the test.
            Format(pattern, -1.5, 42, "x", true);
        } catch (const FormatException&) {
        }
    }
}

}  // namespace
}  // namespace hs
