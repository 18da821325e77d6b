#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hs {

// How the headless room runs: one host and its clients in one process, on
// the in-process cloud.
struct HeadlessRoomOptions {
    int players = 4;         // gameplay players, the host included (2 to 16)
    bool publicRoom = false;  // listed and joined from the room list, not by code
    int spectators = 0;      // extra clients joining as spectators (0 to 4)
    std::uint64_t seed = 1;  // the cloud's faults and the players' play replay with the same seed
    int latencyMs = 0;       // each hop, 0 to 2000
    double loss = 0;         // share of unreliable packets lost, 0 to 0.9
    bool realtime = false;   // paced to the wall clock
    int threads = 0;         // the phones' frames side by side on this many threads (0: in turn), 0 to 16
    int jitterMs = 0;        // extra random delay of unreliable packets, 0 to 2000
    double duplication = 0;  // share of unreliable packets sent twice, 0 to 0.9
    int stallMs = 0;         // extra delay of the reliable channel, 0 to 5000
    // A reconnect path to play once everyone is in the room (the seed picks
    // who and when): "quick-rejoin", "restart", "away", "host-leaves",
    // "mixed"; empty for none.
    std::string scenario;
    int rounds = 1;          // matches played before the leave, 0 to 50
    std::string locale = "en";  // every phone's language: "en" or "ar"
    std::string remoteConfig;  // the remote configuration's address; none: the fetch fails
    bool help = false;

    // Fills `options` from the command line; on a bad argument answers false
    // with the reason.
    static bool Parse(const std::vector<std::string>& arguments, HeadlessRoomOptions& options, std::string& error);
    static std::string Usage();
};

}  // namespace hs
