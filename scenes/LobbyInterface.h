#pragma once

namespace hs {

class GameplayManager;
class WhiteBoardNetwork;

// The lobby's interface of the room scene: the white board's texts, the
// settings stand and the host's settings panel with one entry per map and
// the random entry.
class LobbyInterface {
public:
    static constexpr float HunterWaitMinutesMin = 1, HunterWaitMinutesMax = 5;
    static constexpr float SearchMinutesMin = 1, SearchMinutesMax = 10;

    static void Build(WhiteBoardNetwork& board, GameplayManager& gameplay);
};

}  // namespace hs
