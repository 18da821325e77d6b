/*
 * Checks how the downloaded configuration text is cut into lines and read by position, and how
 * version numbers are compared. Splitting comes first and drops empty lines and comments, so
 * positions count only the lines that remain. Parsing then reads as far as the lines go and leaves
 * later values unset. The version rules matter to both parts, since a bad version line also keeps
 * the store link from being read.
 */
#include "services/RemoteConfig.h"

#include <gtest/gtest.h>

#include "services/VersionChecker.h"

namespace hs {
namespace {

// The ending is added after each line, the last one included.
std::string Lines(std::initializer_list<const char*> lines, const char* end = "\n") {
    std::string out;
    for (const char* line : lines) out += std::string(line) + end;
    return out;
}

TEST(RemoteConfigTest, SplitDropsEmptyPiecesAndCommentsWithoutTrimming) {
    struct Case {
        std::string body;
        std::vector<std::string> lines;
    };
    // CR and LF each end a line, so CRLF yields an extra empty piece that is dropped. A comment is
    // recognised at the start of a line only, and spaces are kept, so " a " stays as it is.
    const std::vector<Case> cases = {
        {"true\r\nfalse\r\n", {"true", "false"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"\n\n a \n\n", {" a "}},
        {"# note\nx\n// note\ny\n#\n//", {"x", "y"}},
        {"x # not a comment\n/ y", {"x # not a comment", "/ y"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(RemoteConfig::SplitLines(c.body), c.lines) << c.body;
}

TEST(RemoteConfigTest, SwitchesAreOnOnlyForTheExactWordTrue) {
    struct Case {
        std::string body;
        bool ads;
        bool featured;
    };
    // A leading space, a trailing space or a capital letter is enough to leave a switch off. In
    // the last case the comments and the empty line are skipped, so false is the second line.
    const Case cases[] = {
        {"true\r\ntrue\r\n", true, true},
        {" true\nTrue\n", false, false},
        {"true \nfalse\n", false, false},
        {"# comment\ntrue\n// another\n\nfalse\n", true, false},
    };
    for (const Case& c : cases) {
        RemoteConfig config = RemoteConfig::Parse(c.body);
        EXPECT_EQ(config.showAds, c.ads) << c.body;
        EXPECT_EQ(config.showFeatured, c.featured) << c.body;
    }
}

TEST(RemoteConfigTest, ReadingStopsAtTheFirstMissingLine) {
    RemoteConfig empty = RemoteConfig::Parse("\n\n");
    EXPECT_FALSE(empty.showAds);

    RemoteConfig one = RemoteConfig::Parse("false\n");
    EXPECT_EQ(one.showAds, false);
    EXPECT_FALSE(one.showFeatured);

    // Two switches and three app lines: apps[2] is the fifth line and the last one to be set.
    RemoteConfig five = RemoteConfig::Parse(Lines({"true", "true", "A", "a.png", "https://a"}));
    EXPECT_EQ(five.apps[2], "https://a");
    EXPECT_FALSE(five.apps[3]);
    EXPECT_FALSE(five.latestVersion);

    RemoteConfig twelve =
        RemoteConfig::Parse(Lines({"true", "false", "-", "-", "-", "-", "-", "-", "-", "-", "-", "2.0"}));
    EXPECT_FALSE(twelve.apps[0]) << "the promotion is off: its lines are placeholders";
    EXPECT_EQ(twelve.latestVersion, "2.0");
    EXPECT_FALSE(twelve.storeLink);
}

TEST(RemoteConfigTest, AVersionLineThatIsNotAVersionStopsBeforeTheStoreLink) {
    // A version has two to four non-negative numbers joined by single dots, without spaces. The
    // last entry has a valid shape, but its first number does not fit into 32 bits.
    for (const char* bad : {"abc", "1", "1.2.3.4.5", "1.-2", "1..2", " 1.2", "1.2 ", "99999999999.1"}) {
        RemoteConfig config = RemoteConfig::Parse(
            Lines({"true", "false", "-", "-", "-", "-", "-", "-", "-", "-", "-", bad, "https://store/game"}));
        EXPECT_TRUE(config.versionLineInvalid) << bad;
        EXPECT_FALSE(config.storeLink) << bad;
    }
}

TEST(VersionCheckerTest, NewerComparesComponentsWithAbsentOnesBelowZero) {
    struct Case {
        const char* application;
        const char* remote;
        // Three outcomes: newer, not newer, or no value when the remote text is not a version.
        std::optional<bool> newer;
    };
    // Components are compared as numbers, so 10 is above 2. An absent one ranks below 0, which
    // makes 1.2.0 newer than 1.2, and the first difference decides: 2.0 beats 1.9.9.9.
    const Case cases[] = {
        {"1.4.2", "1.4.10", true},
        {"1.4.2", "1.4.2", false},
        {"1.2", "1.2.0", true},
        {"1.2.0", "1.2", false},
        {"2.0", "1.9.9.9", false},
        {"1.0.0.1", "1.0.0.2", true},
        {"1.4.2", "abc", std::nullopt},
        {"1.4.2", "1", std::nullopt},
        {"1.4.2", "1.2.3.4.5", std::nullopt},
        {"1.4.2", "1.-2", std::nullopt},
        // The application's own version does not parse: nothing is newer.
        {"1.4.2-beta", "9.9", false},
        {"", "9.9", false},
    };
    // The remote version is the first argument, the reverse of the order in the table.
    for (const Case& c : cases)
        EXPECT_EQ(VersionChecker::IsNewerVersion(c.remote, c.application), c.newer) << c.application << " vs " << c.remote;
}

}  // namespace
}  // namespace hs
