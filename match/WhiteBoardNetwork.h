#pragma once

#include <cstdint>
#include <string>

#include "foundation/GameTypes.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/ui/Label.h"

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
// room's current gameplay mode. The host writes it; every peer shows it in
// its own language, rewriting a text only when what it shows changes.
class WhiteBoardNetwork final : public net::NetworkBehaviourWithState<WhiteBoardNetworkState> {
public:
    // Scene texts; a missing one is skipped.
    engine::Ref<ui::Label> boardGameModeNameText;
    engine::Ref<ui::Label> boardGameModeDescriptionText;
    engine::Ref<ui::Label> boardNumberOfHuntersText;
    engine::Ref<ui::Label> boardHunterWaitTimeText;
    engine::Ref<ui::Label> boardSearchTimeText;
    engine::Ref<ui::Label> boardMapText;

    static GameplayMode ParseGameplayMode(const std::string& modeName);

    GameplayMode BoardGameplayMode() const { return IsSpawned() ? Net().BoardGameplayMode : GameplayMode::Basic; }
    int BoardNumberOfHunters() const { return IsSpawned() ? Net().BoardNumberOfHunters : 0; }
    std::string BoardMap() const { return IsSpawned() ? Net().BoardMap.Value() : ""; }
    std::string BoardHunterWaitTime() const { return IsSpawned() ? Net().BoardHunterWaitTime.Value() : ""; }
    std::string BoardSearchTime() const { return IsSpawned() ? Net().BoardSearchTime.Value() : ""; }

    // Brings the scene texts up to the networked values (also each frame).
    void RenderBoard();

    // Host only; elsewhere nothing changes.
    void UpdateBoardGameModeText(const std::string& modeName, const std::string& description);
    void UpdateBoardNumberOfHunters(int count);
    void UpdateBoardHunterWaitTime(const std::string& text);
    void UpdateBoardSearchTime(const std::string& text);
    void UpdateBoardMap(const std::string& text);

    // The current World's board, or null.
    static WhiteBoardNetwork* Find();

protected:
    void Spawned() override { RenderBoard(); }
    void Render() override { RenderBoard(); }
    void OnEnable() override;
    void OnDisable() override;

private:
    bool CanWrite() const { return IsSpawned() && HasStateAuthority(); }
    void ClearCaches();
    void RenderMode();
    void RenderNumberOfHunters();
    static void RenderText(ui::Label* label, std::string& cache, bool written, const std::string& value,
                           const char* key);

    std::string cachedGameModeName;
    std::string cachedGameModeDescription;
    int cachedNumberOfHunters = 0;
    std::string cachedHunterWaitTime;
    std::string cachedSearchTime;
    std::string cachedMap;
    bool textCachesSet = false;
    // What the labels were last brought up to.
    WhiteBoardNetworkState renderedState{};
    bool renderedSpawned = false;
    std::uint64_t renderedTextVersion = 0;
    engine::ListenerId localeChanged;
};

}  // namespace hs
