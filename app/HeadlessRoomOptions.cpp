/*
 * Turns the command line of the headless room into a HeadlessRoomOptions and holds the help text
 * for it. Parse walks the arguments once from left to right: it splits a --name=V form, picks the
 * option by name and hands the field to a small lambda that fetches the value, checks it and
 * stores it. The lambdas share the loop index, the split name and the error text, so a value in
 * the next argument is consumed on the way. The first bad argument ends the walk with its reason
 * in error; fields stored before it keep their new values.
 */
#include "app/HeadlessRoomOptions.h"

#include <charconv>
#include <initializer_list>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

namespace hs {

namespace {

// Succeeds when the entire text is one number that fits T: "12" parses, while "", " 12", "+12" and
// "12x" do not. With "12x" from_chars stops at the x and reports no error, so the end pointer is
// what catches it; out already holds 12 by then, so a caller must go by the result and not by out.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

// The arguments must not include the program's name, since element 0 is read as an option like the
// rest. Options not named keep what the caller had in them, and one given twice ends with the
// later value.
bool HeadlessRoomOptions::Parse(const std::vector<std::string>& arguments, HeadlessRoomOptions& options,
                                std::string& error) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view arg = arguments[i];
        std::string name(arg);
        std::optional<std::string_view> inlineValue;
        // The split is at the first equals sign, so --remote-config=a=b gives the value a=b. A
        // short form is left whole: -h=1 matches no name and ends as an unknown argument.
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = std::string(arg.substr(0, eq));
            inlineValue = arg.substr(eq + 1);
        }
        // An option without a value: it can be switched on, but --public=false is refused rather
        // than read as true.
        auto flag = [&](bool& out) {
            if (inlineValue) {
                error = name + " takes no value.";
                return false;
            }
            out = true;
            return true;
        };
        // The value, given as --name=V or --name V.
        auto valueOf = [&](std::string_view& value) {
            // An inline value wins even when it is empty, so --players= goes on to fail as a
            // number instead of taking the next argument.
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < arguments.size()) {
                // Moving i here makes the loop's own increment step over the value. The next
                // argument is taken whatever it looks like: in --players --public the value is
                // --public, which then fails as a number.
                value = arguments[++i];
            } else {
                error = name + " needs a value.";
                return false;
            }
            return true;
        };
        // A number in [low, high].
        auto number = [&](auto& out, auto low, auto high, const char* range) {
            std::string_view value;
            if (!valueOf(value)) return false;
            // Parsing comes first because the range test reads out. A value that parses but lies
            // outside is already stored when the test fails: --players 17 answers false with 17 in
            // the field, so the options are not to be used after a failure.
            if (ParseNumber(value, out) && out >= low && out <= high) return true;
            error = name + " must be " + range + ", not '" + std::string(value) + "'.";
            return false;
        };

        // One of `choices`.
        auto choice = [&](std::string& out, std::initializer_list<std::string_view> choices) {
            std::string_view value;
            if (!valueOf(value)) return false;
            // The match is exact and case-sensitive, so Restart is refused where restart is taken.
            for (std::string_view choice : choices)
                if (value == choice) {
                    out = std::string(value);
                    return true;
                }
            std::string list;
            for (std::string_view choice : choices) list += (list.empty() ? "" : ", ") + std::string(choice);
            error = name + " must be one of " + list + ", not '" + std::string(value) + "'.";
            return false;
        };
        // Any text.
        auto text = [&](std::string& out) {
            std::string_view value;
            if (!valueOf(value)) return false;
            // The copy is needed because value is a view into arguments, which may be gone before
            // the options are.
            out = std::string(value);
            return true;
        };

        bool ok;
        // Help does not end the walk, so a bad argument after it still makes Parse fail.
        if (name == "--help" || name == "-h") {
            ok = flag(options.help);
        } else if (name == "--public") {
            ok = flag(options.publicRoom);
        } else if (name == "--realtime") {
            ok = flag(options.realtime);
        } else if (name == "--players") {
            ok = number(options.players, 2, 16, "a whole number from 2 to 16");
        } else if (name == "--threads") {
            ok = number(options.threads, 0, 16, "a whole number from 0 to 16");
        } else if (name == "--rounds") {
            ok = number(options.rounds, 0, 50, "a whole number from 0 to 50");
        } else if (name == "--spectators") {
            ok = number(options.spectators, 0, 4, "a whole number from 0 to 4");
        } else if (name == "--seed") {
            // The bounds are typed as 64-bit unsigned so the comparisons with the seed do not mix
            // signs. They admit the entire range; it is the parse that refuses -1 and numbers
            // above UINT64_MAX.
            ok = number(options.seed, std::uint64_t{0}, UINT64_MAX, "a whole number of at least 0");
        } else if (name == "--latency") {
            ok = number(options.latencyMs, 0, 2000, "milliseconds from 0 to 2000");
        } else if (name == "--locale") {
            std::string_view value;
            if (inlineValue) value = *inlineValue;
            else if (i + 1 < arguments.size()) value = arguments[++i];
            // A missing value leaves the view empty, which fails this test as a wrong code does,
            // so both cases get the same message.
            ok = value == "en" || value == "ar";
            if (ok) options.locale = std::string(value);
            else error = "--locale must be en or ar, not '" + std::string(value) + "'.";
        } else if (name == "--loss") {
            // NaN fails both comparisons.
            ok = number(options.loss, 0.0, 0.9, "a share from 0 to 0.9");
        } else if (name == "--jitter") {
            ok = number(options.jitterMs, 0, 2000, "milliseconds from 0 to 2000");
        } else if (name == "--duplication") {
            // from_chars also reads exponents, so 5e-1 is 0.5 here; inf parses too and is stopped
            // by the upper bound.
            ok = number(options.duplication, 0.0, 0.9, "a share from 0 to 0.9");
        } else if (name == "--stall") {
            ok = number(options.stallMs, 0, 5000, "milliseconds from 0 to 5000");
        } else if (name == "--scenario") {
            // No name stands for playing no scenario: leaving the option out does that. A new
            // scenario has to be added to this list to be accepted.
            ok = choice(options.scenario, {"quick-rejoin", "restart", "away", "host-leaves", "mixed"});
        } else if (name == "--remote-config") {
            ok = text(options.remoteConfig);
        } else {
            error = "unknown argument '" + std::string(arg) + "'.";
            ok = false;
        }
        if (!ok) return false;
    }
    return true;
}

// The ranges, defaults and names are written out by hand here, so a change to a bound in Parse or
// to a default in the struct needs the same change in this text.
std::string HeadlessRoomOptions::Usage() {
    return "Usage: hideseek [options]\n"
           "\n"
           "Runs a room on the in-process cloud: a host and its clients in one process.\n"
           "The host creates the room on its menu's create panel (after the rewarded\n"
           "ad), the others type its code or pick it from the public room list, each\n"
           "prints the menu states it passes and what its player would see; everyone\n"
           "plays in the lobby a while (walking, looking, sprinting, crouching,\n"
           "jumping; hiders cling to a wall), each phone saying where it sees\n"
           "every player, through which camera it looks and whose names are on its\n"
           "screen, then how many footsteps it heard, and everyone whistles once;\n"
           "a client's hider opens paint mode, picks a colour from the floor with\n"
           "the eyedropper and paints its body with a finger, and every phone says\n"
           "the colour it sees there;\n"
           "then the host sets each round up at its settings panel (mode, map,\n"
           "hunters, times), every phone reads the white board, the host presses start\n"
           "and scripted players play the round (told to hide, each hider strikes a\n"
           "pose at its pose panel),\n"
           "each phone printing the phases, the map, its own map-move flight, who\n"
           "becomes a hunter, the shots, the caught hiders, the pose it sees each hider\n"
           "in and the winner. Then the clients leave, the host leaves, and it exits 0.\n"
           "It exits 1 when a phone sees a player outside the lobby or\n"
           "elsewhere than the host has it, a hider never clings, a phone looks through\n"
           "another player's camera or shows a name from the other side, phones heard\n"
           "different footsteps, a whistle was not heard once on every phone or a phone\n"
           "hears through anything but its own player's camera, a phone shows the\n"
           "painted hider otherwise than the host, a round ends without a winner,\n"
           "a phone shows a hider in another pose than the host, or a phone is left\n"
           "in its flight, its interface hidden or its player locked after a round.\n"
           "\n"
           "  --players N      gameplay players, the host included, 2 to 16 (default 4)\n"
           "  --rounds N       rounds played before leaving, 0 to 50 (default 1)\n"
           "  --public         a listed room, joined from the room list (default: private, by code)\n"
           "  --spectators N   extra clients joining each running round as spectators, 0 to 4\n"
           "                   (default 0); each says whom it watches and leaves after the round\n"
           "  --seed N         seed of the cloud's faults and of the players' play (default 1)\n"
           "  --latency MS     delay of each hop in milliseconds, 0 to 2000 (default 0)\n"
           "  --loss P         share of unreliable packets lost, 0 to 0.9 (default 0)\n"
           "  --jitter MS      extra random delay of unreliable packets, 0 to 2000 (default 0)\n"
           "  --duplication P  share of unreliable packets sent twice, 0 to 0.9 (default 0)\n"
           "  --stall MS       extra delay of the reliable channel, 0 to 5000 (default 0)\n"
           "  --locale CODE    every phone's language, en or ar (default en); Arabic is\n"
           "                   printed in its right-to-left display form\n"
           "  --realtime       pace the simulated time to the wall clock\n"
           "  --threads N      run the phones' frames side by side on N threads, 0 to 16\n"
           "                   (default 0: in turn); no frame then sees what another phone\n"
           "                   did in the same frame, and any N plays as 1 does\n"
           "  --remote-config URL  the remote configuration's address (https, or http on this\n"
           "                   machine); default none, which behaves as a failed fetch\n"
           "  --scenario NAME  a reconnect path, played once everyone is in the room; the\n"
           "                   seed picks who and when:\n"
           "                     quick-rejoin  a client's link drops for a few seconds and\n"
           "                                   comes back: the same place and name\n"
           "                     restart       a client's app is killed in the background and\n"
           "                                   opened again: it rejoins its place\n"
           "                     away          a client stays away past the 90 s reservation:\n"
           "                                   its place is freed, it is in the main menu\n"
           "                     host-leaves   the host leaves first: every client is in the\n"
           "                                   main menu with the host-left text\n"
           "                     mixed         each client drops, restarts or stays, at\n"
           "                                   seeded moments\n"
           "  --help           this text\n"
           "\n"
           "It exits 1 when a player ends anywhere but its room or the main menu, or when\n"
           "the game logs an error the run did not expect.\n"
           "\n"
           "The host says how each shot went; every phone says where it saw the shot's\n"
           "muzzle flash and impact, and who was caught. Warnings of the game's log go\n"
           "to standard error.\n";
}

}  // namespace hs
