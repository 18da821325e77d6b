/*
 * Plays whole rooms inside the test process and judges them by their exit code and printed
 * transcript, after a table test of the command line. Each room test fills a HeadlessRoomOptions,
 * gives it and a string stream to HeadlessRoom, expects Run to return 0 and then looks for lines
 * in the text. Most checks attach the transcript, since it shows how far the phones got before
 * things went wrong. The thread test is the exception in method: it compares two complete
 * transcripts with each other.
 */
#include "app/HeadlessRoom.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/HeadlessRoomOptions.h"

namespace hs {
namespace {

// Each row is parsed into fresh options and must give both the expected verdict and the exact
// error text, which is empty when the arguments are accepted. A change of wording or of a limit in
// the parser therefore needs the matching row changed here.
TEST(HeadlessRoomOptionsTest, ArgumentsAreReadOrRefusedWithTheReason) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string error;
    };
    // Many refused rows sit just past a limit: 1 and 17 around players 2 to 16, 51 rounds, 5
    // spectators, a stall of 5001. The nan row matters because NaN compares false with both ends
    // of a range, so a test for "too low or too high" alone would let it in. The 3x row requires
    // the whole value to be a number, not just its first digit.
    const std::vector<Case> cases{
        {{}, true, ""},
        {{"--players", "16", "--public", "--spectators=2", "--seed", "7", "--latency", "40", "--loss", "0.1",
          "--realtime", "--rounds=3", "--locale", "ar", "--threads=4"},
         true, ""},
        {{"--threads", "17"}, false, "--threads must be a whole number from 0 to 16, not '17'."},
        {{"--locale", "fr"}, false, "--locale must be en or ar, not 'fr'."},
        {{"--rounds", "51"}, false, "--rounds must be a whole number from 0 to 50, not '51'."},
        {{"--players", "1"}, false, "--players must be a whole number from 2 to 16, not '1'."},
        {{"--players", "17"}, false, "--players must be a whole number from 2 to 16, not '17'."},
        {{"--players"}, false, "--players needs a value."},
        {{"--spectators", "5"}, false, "--spectators must be a whole number from 0 to 4, not '5'."},
        {{"--loss", "nan"}, false, "--loss must be a share from 0 to 0.9, not 'nan'."},
        {{"--latency", "-1"}, false, "--latency must be milliseconds from 0 to 2000, not '-1'."},
        {{"--seed", "x"}, false, "--seed must be a whole number of at least 0, not 'x'."},
        {{"--loss", "2"}, false, "--loss must be a share from 0 to 0.9, not '2'."},
        {{"--players=3x"}, false, "--players must be a whole number from 2 to 16, not '3x'."},
        {{"--public=no"}, false, "--public takes no value."},
        {{"--fast"}, false, "unknown argument '--fast'."},
        {{"--scenario", "restart", "--jitter", "30", "--duplication=0.2", "--stall", "500"}, true, ""},
        {{"--scenario", "nap"}, false,
         "--scenario must be one of quick-rejoin, restart, away, host-leaves, mixed, not 'nap'."},
        {{"--scenario"}, false, "--scenario needs a value."},
        {{"--stall", "5001"}, false, "--stall must be milliseconds from 0 to 5000, not '5001'."},
        {{"--duplication", "1"}, false, "--duplication must be a share from 0 to 0.9, not '1'."},
    };
    for (const Case& c : cases) {
        HeadlessRoomOptions options;
        std::string error;
        // The message shows just the argument count; the error comparison after it tells the rows
        // apart by their text. Both are EXPECTs, so one bad row does not hide the others.
        EXPECT_EQ(HeadlessRoomOptions::Parse(c.args, options, error), c.ok) << c.args.size();
        EXPECT_EQ(error, c.error);
    }

    HeadlessRoomOptions options;
    std::string error;
    // The table shows what is accepted, not where it ends up. This call mixes the "=" form with
    // the spaced one and checks that each value reaches its field, and that a switch left out,
    // realtime, stays false.
    ASSERT_TRUE(HeadlessRoomOptions::Parse({"--players=3", "--public", "--latency", "40", "--loss", "0.1"}, options, error));
    EXPECT_EQ(options.players, 3);
    EXPECT_TRUE(options.publicRoom);
    EXPECT_EQ(options.latencyMs, 40);
    EXPECT_DOUBLE_EQ(options.loss, 0.1);
    EXPECT_FALSE(options.realtime);
    // A lone --help counts as a successful parse that sets a flag, so a caller has to look at
    // `help` itself before going on.
    ASSERT_TRUE(HeadlessRoomOptions::Parse({"--help"}, options, error));
    EXPECT_TRUE(options.help);
}

// Finds `line` at any place in the transcript, even inside a longer line. Expected texts can thus
// stop before a part that varies, while an EXPECT_FALSE on a short phrase covers the output of
// every phone for the whole run.
bool Has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

// Ava hosts, and Ben and Cai join with the code. The checks follow the run from sign-in through
// the lobby and a round back to the menu, but each is a separate search, so their order here does
// not prove the order in which things happened.
TEST(HeadlessRoomTest, APrivateRoomRunsFromSignInToTheLastLeave) {
    HeadlessRoomOptions options;
    options.players = 3;
    std::ostringstream out;
    EXPECT_EQ(HeadlessRoom(options, out).Run(), 0) << out.str();
    const std::string text = out.str();
    EXPECT_TRUE(Has(text, "Ben: menu shows TermsPanel, SplashScreen")) << text;
    EXPECT_TRUE(Has(text, "Ben: welcome: types the name Ben and taps go")) << text;
    EXPECT_TRUE(Has(text, "Ben: menu shows MainPanel (")) << text;
    EXPECT_TRUE(Has(text, "Ava (host): main panel: taps Btn_CreateRoom")) << text;
    EXPECT_TRUE(Has(text, "Ava (host): create panel: room Hideout, up to 3 players, private; presses create")) << text;
    EXPECT_TRUE(Has(text, "Ava (host): watches a full-screen ad")) << text;
    // The text stops before the code itself, because that differs from run to run.
    EXPECT_TRUE(Has(text, "Ava (host): created a private room, code ")) << text;
    EXPECT_TRUE(Has(text, "Ben: join by code: types ")) << text;
    EXPECT_TRUE(Has(text, "Ben: loading overlay: Checking the room code...")) << text;
    EXPECT_TRUE(Has(text, "Cai: sees Ava (the host) in the room")) << text;
    // Each stands on the lobby's floor, as every peer's own physics finds it.
    EXPECT_TRUE(Has(text, "Cai: sees Ava (the host) in the room, on the Floor")) << text;
    // Guards the floor check above from the other side: that one is met by a single sighting,
    // while this one fails if any phone ever reports a player with nothing underneath.
    EXPECT_FALSE(Has(text, "standing on nothing")) << text;
    // Players are first seen under the names they chose.
    EXPECT_TRUE(Has(text, "Ava (host): sees Cai in the room")) << text;
    EXPECT_FALSE(Has(text, "now named")) << text;
    EXPECT_TRUE(Has(text, "Ben: back in the main menu")) << text;
    EXPECT_TRUE(Has(text, "Ava (host): back in the main menu")) << text;
    // Attribution started with each phone, so the room's events were sent.
    EXPECT_TRUE(Has(text, "Ava (host): attribution event: room_created (max_players=3, visibility=private)")) << text;
    EXPECT_TRUE(Has(text, "Ben: attribution event: room_joined (join_mode=player)")) << text;
    EXPECT_TRUE(Has(text, "Cai: attribution event: room_joined (join_mode=player)")) << text;
    // One round, seen on every phone from its first phase to the lobby.
    for (const char* phone : {"Ava (host)", "Ben", "Cai"}) {
        // Builds the prefix a phone's lines carry, such as "Ava (host): ", so the round has to be
        // reported by all three phones and not just by the host.
        const std::string who = std::string(phone) + ": ";
        EXPECT_TRUE(Has(text, who + "phase SelectingHunters (5 s)")) << text;
        EXPECT_TRUE(Has(text, who + "map: Burger Joint")) << text;
        // Stops before the name of the side, so the check holds whichever side wins the round.
        EXPECT_TRUE(Has(text, who + "winner: the ")) << text;
        EXPECT_TRUE(Has(text, who + "back in the lobby")) << text;
        // The board as the host set it at its panel.
        EXPECT_TRUE(Has(text, who + "board: Classic | Hunters: 1 | Hunter wait: 1 min | Search time: 2 min | "
                                    "Map: Burger Joint"))
            << text;
    }
    EXPECT_TRUE(Has(text, "Ava (host): presses start on the settings panel")) << text;
    // A client's hider picks a floor colour with the eyedropper and paints
    // itself; every phone shows the paint as the host does.
    EXPECT_TRUE(Has(text, "Ben: picks #")) << text;
    EXPECT_TRUE(Has(text, "Ben: paints its body with the finger")) << text;
    for (const char* phone : {"Ava (host)", "Ben", "Cai"})
        EXPECT_TRUE(Has(text, std::string(phone) + ": sees Ben's body painted #")) << text;
    EXPECT_FALSE(Has(text, "unlike the host")) << text;
}

// Side by side, the phones play and print exactly what they print on one
// thread (but the room code, which is drawn anew each run).
TEST(HeadlessRoomTest, FramesOnSeveralThreadsPlayAsOnOne) {
    // Plays one room with the given number of threads and returns its transcript ready for
    // comparison. The exit code is checked inside, so two runs that fail in the same way cannot
    // pass as equal.
    auto run = [](int threads) {
        HeadlessRoomOptions options;
        options.players = 2;
        options.rounds = 0;  // the rounds' own test plays one both ways
        options.threads = threads;
        std::ostringstream out;
        EXPECT_EQ(HeadlessRoom(options, out).Run(), 0) << out.str();
        // Turns "code AB12CD" and "types AB12CD" into "code ?" and "types ?", with $1 keeping the
        // word in front. Without this the two runs would differ by their room codes alone. Six
        // capitals or digits must follow, so "types the name Ben" is left as it is.
        return std::regex_replace(out.str(), std::regex("(code|types) [A-Z0-9]{6}"), "$1 ?");
    };
    const std::string one = run(1);
    // Said in Ben's frame, so held for his turn.
    EXPECT_TRUE(Has(one, "Ben: loading overlay: Loading the lobby...")) << one;
    // Three threads for two players also covers having more threads than phones to run. The
    // comparison is of the full text, so one line out of turn is enough to fail.
    EXPECT_EQ(run(3), one);
}

TEST(HeadlessRoomTest, InArabicEveryPhoneReadsTheBoardInItsDisplayForm) {
    HeadlessRoomOptions options;
    options.players = 2;
    options.locale = "ar";
    std::ostringstream out;
    EXPECT_EQ(HeadlessRoom(options, out).Run(), 0) << out.str();
    const std::string text = out.str();
    // The shaped form of the board's wait line, as GameText shows it.
    EXPECT_TRUE(Has(text, "Ben: board: ")) << text;
    // Would also pass if no board had been printed at all, which is why the line above first
    // requires one.
    EXPECT_FALSE(Has(text, "Ben: board: Classic")) << text;
    // The letters are Arabic presentation forms stored in display order, last letter first. The
    // same words typed in the ordinary way would not match, so copy this text from real output
    // when it changes.
    EXPECT_TRUE(Has(text, "ﺔﻘﻴﻗﺩ 2 :ﺚﺤﺒﻟﺍ ﺖﻗﻭ")) << text;
}

TEST(HeadlessRoomTest, APublicRoomOverALossyCloudIsJoinedFromTheList) {
    HeadlessRoomOptions options;
    options.players = 2;
    options.publicRoom = true;
    options.latencyMs = 60;
    // A share of 0.2 loses about one message in five, so the run passes only if sign-in, the list
    // and the join can make up for what goes missing.
    options.loss = 0.2;
    options.seed = 5;
    std::ostringstream out;
    EXPECT_EQ(HeadlessRoom(options, out).Run(), 0) << out.str();
    const std::string text = out.str();
    EXPECT_TRUE(Has(text, "Ben: main panel: taps Btn_JoinRoom")) << text;
    EXPECT_TRUE(Has(text, "Ben: sees Hideout in the room list")) << text;
    EXPECT_TRUE(Has(text, "Ben: room list: taps Hideout (")) << text;
    EXPECT_TRUE(Has(text, "Ben: loading overlay: Joining the room...")) << text;
    // The other half of the join: the lines above come from Ben's phone, while this one shows that
    // he also arrived on the host's.
    EXPECT_TRUE(Has(text, "Ava (host): sees Ben in the room")) << text;
}

// A late spectator joins the running round from the public list and leaves
// for the menu after it, and nothing it does logs an error the run did not
// expect.
TEST(HeadlessRoomTest, ALateSpectatorWatchesTheRoundAndTheRunPasses) {
    HeadlessRoomOptions options;
    options.players = 2;
    // Names are handed out in order, so with Ava and Ben as the players the one spectator is Cai.
    options.spectators = 1;
    options.publicRoom = true;
    std::ostringstream out;
    EXPECT_EQ(HeadlessRoom(options, out).Run(), 0) << out.str();
    EXPECT_TRUE(Has(out.str(), "Cai (spectator): joins the running round as a spectator")) << out.str();
    EXPECT_TRUE(Has(out.str(), "Cai (spectator): back in the main menu")) << out.str();
    EXPECT_FALSE(Has(out.str(), "unexpected error")) << out.str();
}

// Each reconnect path ends where it should, over a cloud with every fault.
TEST(HeadlessRoomTest, ReconnectScenariosEndInTheRoomOrTheMainMenu) {
    struct Case {
        const char* scenario;
        std::vector<std::string> lines;
    };
    // Texts without a name, such as "connection back", may come from any phone. Those with one fix
    // who must see the event: when the host leaves, Ben gets the toast and Cai ends in the menu.
    const std::vector<Case> cases{
        {"quick-rejoin", {"loses its connection for", "connection back", "back in the room, in its own place"}},
        {"restart", {"app killed in the background", "app opened again", "back in the room, in its own place"}},
        {"away", {"toast: Connection lost.", "Ava (host): freed "}},
        {"host-leaves", {"Ben: toast: The host has left the room.", "Cai: back in the main menu"}},
        {"mixed", {"back in the room, in its own place"}},
    };
    for (const Case& c : cases) {
        HeadlessRoomOptions options;
        options.players = 3;
        options.scenario = c.scenario;
        options.rounds = 0;
        options.seed = 3;
        options.latencyMs = 30;
        options.loss = 0.1;
        options.jitterMs = 20;
        options.duplication = 0.1;
        options.stallMs = 100;
        std::ostringstream out;
        EXPECT_EQ(HeadlessRoom(options, out).Run(), 0) << c.scenario << "\n" << out.str();
        // Every text is looked up on its own, so the order within a row is for the reader and is
        // not checked.
        for (const std::string& line : c.lines) EXPECT_TRUE(Has(out.str(), line)) << c.scenario << ": " << line;
        // Holds for all five scenarios, the one in which the host leaves early included.
        EXPECT_TRUE(Has(out.str(), "Ava (host): back in the main menu")) << c.scenario;
    }
}

}  // namespace
}  // namespace hs
