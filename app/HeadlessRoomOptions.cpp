#include "app/HeadlessRoomOptions.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace hs {

namespace {

template <class T>
bool ParseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

bool HeadlessRoomOptions::Parse(const std::vector<std::string>& arguments, HeadlessRoomOptions& options,
                                std::string& error) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view arg = arguments[i];
        std::string_view value;
        std::string name(arg);
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = std::string(arg.substr(0, eq));
            value = arg.substr(eq + 1);
        }
        auto needValue = [&]() -> bool {
            if (!value.empty()) return true;
            if (i + 1 >= arguments.size()) {
                error = name + " needs a value.";
                return false;
            }
            value = arguments[++i];
            return true;
        };
        auto bad = [&](const char* range) {
            error = name + " must be " + range + ", not '" + std::string(value) + "'.";
            return false;
        };

        if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--public") {
            options.publicRoom = true;
        } else if (name == "--realtime") {
            options.realtime = true;
        } else if (name == "--players") {
            if (!needValue()) return false;
            if (!ParseNumber(value, options.players) || options.players < 2 || options.players > 16)
                return bad("a whole number from 2 to 16");
        } else if (name == "--spectators") {
            if (!needValue()) return false;
            if (!ParseNumber(value, options.spectators) || options.spectators < 0 || options.spectators > 4)
                return bad("a whole number from 0 to 4");
        } else if (name == "--seed") {
            if (!needValue()) return false;
            if (!ParseNumber(value, options.seed)) return bad("a whole number of at least 0");
        } else if (name == "--latency") {
            if (!needValue()) return false;
            if (!ParseNumber(value, options.latencyMs) || options.latencyMs < 0 || options.latencyMs > 2000)
                return bad("milliseconds from 0 to 2000");
        } else if (name == "--loss") {
            if (!needValue()) return false;
            if (!ParseNumber(value, options.loss) || !std::isfinite(options.loss) || options.loss < 0 ||
                options.loss > 0.9)
                return bad("a share from 0 to 0.9");
        } else {
            error = "unknown argument '" + std::string(arg) + "'.";
            return false;
        }
    }
    return true;
}

std::string HeadlessRoomOptions::Usage() {
    return "Usage: hideseek [options]\n"
           "\n"
           "Runs a room on the in-process cloud: a host and its clients in one process.\n"
           "The host creates the room, the others join it, each prints what its player\n"
           "would see, then the clients leave, the host leaves, and it exits 0.\n"
           "\n"
           "  --players N      gameplay players, the host included, 2 to 16 (default 4)\n"
           "  --public         a listed room, joined from the room list (default: private, by code)\n"
           "  --spectators N   extra clients joining as spectators, 0 to 4 (default 0)\n"
           "  --seed N         seed of the cloud's faults (default 1)\n"
           "  --latency MS     delay of each hop in milliseconds, 0 to 2000 (default 0)\n"
           "  --loss P         share of unreliable packets lost, 0 to 0.9 (default 0)\n"
           "  --realtime       pace the simulated time to the wall clock\n"
           "  --help           this text\n";
}

}  // namespace hs
