#pragma once

#include <ostream>
#include <vector>

#include "app/LobbyPlay.h"

namespace hs {

// What the phones in the lobby hear: every footstep and whistle once on
// every phone, through one listener, its own player's camera.
class LobbyHearing {
public:
    LobbyHearing(engine::testing::Sim& sim, std::vector<LobbyPlay::Peer> peers, LobbyPlay::Say say, std::ostream& out);

    // After the play: each phone says what it heard, then everyone whistles
    // once. False, with the reason on `out`, when phones heard different
    // steps, a whistle was not heard once everywhere, or a phone hears
    // through anything but its own player's one listener.
    bool WhistleAndCheck();

private:
    int SoundsHeard(const LobbyPlay::Peer& peer) const;
    // Plays on for `atLeast` seconds and until the sounds stop coming (ten
    // seconds at most), then gives what each phone heard.
    std::vector<int> HeardOnceQuiet(double atLeast);
    bool HearsThroughItsOwnCamera(const LobbyPlay::Peer& peer) const;

    engine::testing::Sim& sim;
    std::vector<LobbyPlay::Peer> peers;
    LobbyPlay::Say say;
    std::ostream& out;
};

}  // namespace hs
