#pragma once

#include <cstdint>
#include <string>

#include "foundation/GameTypes.h"
#include "platform/net/NetworkBehaviour.h"

namespace hs {

struct WhiteBoardNetworkState {
    net::NetworkString<32> BoardGameModeName;
    net::NetworkString<128> BoardGameModeDescription;
    GameplayMode BoardGameplayMode = GameplayMode::Basic;
    std::int32_t BoardNumberOfHunters = 0;
    net::NetworkString<32> BoardHunterWaitTime;
    net::NetworkString<32> BoardSearchTime;
    net::NetworkString<32> BoardMap;
};
static_assert(net::WordCount<WhiteBoardNetworkState>() == 263);

// The host's chosen match settings, shown to everyone; its mode is the
// room's current gameplay mode. The host writes it; the board's texts on
// screen come with the settings panel.
class WhiteBoardNetwork final : public net::NetworkBehaviourWithState<WhiteBoardNetworkState> {
public:
    static GameplayMode ParseGameplayMode(const std::string& modeName);

    GameplayMode BoardGameplayMode() const { return IsSpawned() ? Net().BoardGameplayMode : GameplayMode::Basic; }
    int BoardNumberOfHunters() const { return IsSpawned() ? Net().BoardNumberOfHunters : 0; }
    std::string BoardMap() const { return IsSpawned() ? Net().BoardMap.Value() : ""; }

    // Host only; elsewhere nothing changes.
    void UpdateBoardGameModeText(const std::string& modeName, const std::string& description);
    void UpdateBoardNumberOfHunters(int count);
    void UpdateBoardHunterWaitTime(const std::string& text);
    void UpdateBoardSearchTime(const std::string& text);
    void UpdateBoardMap(const std::string& text);

    // The current World's board, or null.
    static WhiteBoardNetwork* Find();

private:
    bool CanWrite() const { return IsSpawned() && HasStateAuthority(); }
};

}  // namespace hs
