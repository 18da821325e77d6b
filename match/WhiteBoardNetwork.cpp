/*
 * Carries the host's match settings in networked state and turns them into translated label texts
 * on each peer. The update methods only write state, and only with authority; the labels change
 * when RenderBoard next runs, from spawning, rendering or a change of locale. RenderBoard first
 * compares the whole state with its last copy, then each part compares its own cache, so an
 * unchanged board costs little. The caches must be cleared whenever the language changes, because
 * most hold untranslated values.
 */
#include "match/WhiteBoardNetwork.h"

#include <cstring>
#include <limits>

#include "foundation/GameText.h"
#include "platform/engine/World.h"
#include "platform/locale/LocalizationSettings.h"

namespace hs {

GameplayMode WhiteBoardNetwork::ParseGameplayMode(const std::string& modeName) {
    static const std::string infection = "infection";
    // The whole word must match, ignoring ASCII case: "INFECTION" gives Infection, while a
    // trailing space or any unknown name gives Basic.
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
    // The mode is parsed from the argument, not from the stored name, which has limited capacity.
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

void WhiteBoardNetwork::RenderBoard() {
    // Nothing to redo while the networked values, the spawn and the texts
    // they are shown with are as last rendered; other texts start afresh.
    const std::uint64_t texts = locale::LocalizationSettings::Of(world()).TextVersion();
    const bool spawned = IsSpawned();
    // Networked state is read only while spawned. Two unspawned renders count as equal without
    // comparing bytes.
    const bool sameState =
        spawned == renderedSpawned && (!spawned || std::memcmp(&Net(), &renderedState, sizeof renderedState) == 0);
    if (textCachesSet && texts == renderedTextVersion && sameState) return;
    // Values such as the map or search time may be unchanged while their translation isn't, so
    // without this their caches would suppress the rewrite.
    if (textCachesSet && texts != renderedTextVersion) ClearCaches();
    renderedTextVersion = texts;
    renderedSpawned = spawned;
    renderedState = spawned ? Net() : WhiteBoardNetworkState{};
    RenderMode();
    RenderNumberOfHunters();
    // The first render writes every label, so each shows its label even
    // before the host's first push.
    RenderText(boardHunterWaitTimeText.Get(), cachedHunterWaitTime, textCachesSet, spawned ? Net().BoardHunterWaitTime.Value() : "",
               "WhiteBoard_HunterWaitTime");
    RenderText(boardSearchTimeText.Get(), cachedSearchTime, textCachesSet, spawned ? Net().BoardSearchTime.Value() : "",
               "WhiteBoard_SearchTime");
    const std::string map = spawned ? Net().BoardMap.Value() : "";
    if (!textCachesSet || map != cachedMap) {
        // The cache holds the raw map name, not the translated text on the label.
        cachedMap = map;
        if (boardMapText) boardMapText->SetText(GameText::Get("WhiteBoard_Map", GameText::MapNameRaw(map)));
    }
    // Set last, because the label writes above use it to tell a first render from a later one.
    textCachesSet = true;
}

void WhiteBoardNetwork::RenderMode() {
    const GameplayMode mode = BoardGameplayMode();
    std::string name = GameText::GameModeName(mode);
    std::string description = GameText::GameModeDescription(mode);
    // The translated texts are compared rather than the mode, so new wording for the same mode is
    // shown too.
    if (name == cachedGameModeName && description == cachedGameModeDescription) return;
    if (boardGameModeNameText) boardGameModeNameText->SetText("<color=black><b>" + name + "</b></color>");
    if (boardGameModeDescriptionText) boardGameModeDescriptionText->SetText(description);
    cachedGameModeName = std::move(name);
    cachedGameModeDescription = std::move(description);
}

void WhiteBoardNetwork::RenderNumberOfHunters() {
    const int count = BoardNumberOfHunters();
    if (count == cachedNumberOfHunters) return;
    cachedNumberOfHunters = count;
    if (boardNumberOfHuntersText) boardNumberOfHuntersText->SetText(GameText::Get("WhiteBoard_NumberOfHunters", count));
}

void WhiteBoardNetwork::RenderText(ui::Label* label, std::string& cache, bool written, const std::string& value,
                                   const char* key) {
    // An empty value equals a fresh cache, so the flag is what makes the first render write the
    // label anyway.
    if (written && value == cache) return;
    cache = value;
    if (label) label->SetText(GameText::Get(key, value));
}

void WhiteBoardNetwork::ClearCaches() {
    cachedGameModeName.clear();
    cachedGameModeDescription.clear();
    // Zero is a real count, so the smallest int marks this cache as empty and a count of 0 is
    // written again after a clear.
    cachedNumberOfHunters = std::numeric_limits<int>::min();
    cachedHunterWaitTime.clear();
    cachedSearchTime.clear();
    cachedMap.clear();
    textCachesSet = false;
}

void WhiteBoardNetwork::OnEnable() {
    // The listener holds a Ref instead of a bare this, so it can test whether the board still
    // exists when the locale changes.
    engine::Ref<WhiteBoardNetwork> self(this);
    localeChanged = locale::LocalizationSettings::Of(world()).SelectedLocaleChanged.AddListener(
        [self](const locale::LocalePtr&) {
            if (!self) return;
            // Clearing first drops textCachesSet, which gets RenderBoard past its early return
            // even when the state is unchanged.
            self->ClearCaches();
            self->RenderBoard();
        });
}

void WhiteBoardNetwork::OnDisable() {
    // Uses the id kept by OnEnable, so that enabling again doesn't leave two listeners.
    locale::LocalizationSettings::Of(world()).SelectedLocaleChanged.RemoveListener(localeChanged);
}

WhiteBoardNetwork* WhiteBoardNetwork::Find() {
    engine::World* world = engine::World::TryCurrent();
    return world ? world->FindObjectOfType<WhiteBoardNetwork>(true) : nullptr;
}

}  // namespace hs
