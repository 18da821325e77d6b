#include "match/WhiteBoardNetwork.h"

#include "platform/engine/World.h"

namespace hs {

GameplayMode WhiteBoardNetwork::ParseGameplayMode(const std::string& modeName) {
    static const std::string infection = "infection";
    if (modeName.size() != infection.size()) return GameplayMode::Basic;
    for (std::size_t i = 0; i < modeName.size(); ++i) {
        char c = modeName[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != infection[i]) return GameplayMode::Basic;
    }
    return GameplayMode::Infection;
}

void WhiteBoardNetwork::UpdateBoardGameModeText(const std::string& modeName, const std::string& description) {
    if (!CanWrite()) return;
    auto& s = NetWrite();
    s.BoardGameModeName = modeName;
    s.BoardGameModeDescription = description;
    s.BoardGameplayMode = ParseGameplayMode(modeName);
}

void WhiteBoardNetwork::UpdateBoardNumberOfHunters(int count) {
    if (CanWrite()) NetWrite().BoardNumberOfHunters = count;
}
void WhiteBoardNetwork::UpdateBoardHunterWaitTime(const std::string& text) {
    if (CanWrite()) NetWrite().BoardHunterWaitTime = text;
}
void WhiteBoardNetwork::UpdateBoardSearchTime(const std::string& text) {
    if (CanWrite()) NetWrite().BoardSearchTime = text;
}
void WhiteBoardNetwork::UpdateBoardMap(const std::string& text) {
    if (CanWrite()) NetWrite().BoardMap = text;
}

WhiteBoardNetwork* WhiteBoardNetwork::Find() {
    engine::World* world = engine::World::TryCurrent();
    return world ? world->FindObjectOfType<WhiteBoardNetwork>(true) : nullptr;
}

}  // namespace hs
