/*
 * Runs the host's match settings panel: game mode, number of hunters, two phase lengths and the
 * map. Button and slider changes update the panel's own labels, and the host also passes them to
 * the shared whiteboard and the phase timers. Setup waits in StartPanel until the board has a
 * runner and the maps are initialized. ConfirmSelectedMapAndStartGame then checks everything it
 * needs, locks the room, confirms the map for all players and starts the first timer.
 * ResetForLobby brings the panel back to a state from which another match can be started.
 */
#include "match/GameSettingsHandler.h"

#include "foundation/GameText.h"
#include "match/GameplayManager.h"
#include "match/InteractableGameSettings.h"
#include "match/MapsManager.h"
#include "match/MatchPhaseChain.h"
#include "match/TimerManager.h"
#include "match/WhiteBoardNetwork.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/Input.h"
#include "platform/engine/World.h"
#include "platform/locale/LocalizationSettings.h"
#include "platform/net/NetworkObject.h"
#include "services/AdsController.h"

namespace hs {

namespace {

// Changes only the alpha and keeps the tint the image already has.
void SetAlpha(ui::Image* image, float alpha) {
    if (!image) return;
    Color c = image->color();
    c.a = alpha;
    image->SetColor(c);
}

void Show(ui::Image* image, bool show) {
    if (image) image->gameObject()->SetActive(show);
}

}  // namespace

// Rounds for display only. A slider at 2.4 shows 2, while its timer still gets the full 144
// seconds.
std::string GameSettingsHandler::FormatMinutes(float minutes) { return Format("{0:F0}", minutes); }

// --- Collaborators.

WhiteBoardNetwork* GameSettingsHandler::Board() {
    // Looked up again on each call until one is found, so a board that appears late is still
    // picked up. The three lookups below work the same way.
    if (!whiteBoardNetwork) whiteBoardNetwork = WhiteBoardNetwork::Find();
    return whiteBoardNetwork.Get();
}

TimerManager* GameSettingsHandler::Timers() {
    if (!timerManager) timerManager = world().FindObjectOfType<TimerManager>(true);
    return timerManager.Get();
}

GameplayManager* GameSettingsHandler::Gameplay() {
    if (!gameplayManager) gameplayManager = world().FindObjectOfType<GameplayManager>(true);
    return gameplayManager.Get();
}

InteractableGameSettings* GameSettingsHandler::Stand() {
    if (!gameSettingsInteractable) gameSettingsInteractable = world().FindObjectOfType<InteractableGameSettings>(true);
    return gameSettingsInteractable.Get();
}

// Reads the cached reference and does not search, so it answers false until Board() has found the
// board. When it answers true the board exists, which is why callers use Board() without a null
// check after it.
bool GameSettingsHandler::IsHost() const {
    WhiteBoardNetwork* board = whiteBoardNetwork.Get();
    return board && board->IsSpawned() && board->HasStateAuthority();
}

bool GameSettingsHandler::IsInLobby() {
    GameplayManager* gameplay = Gameplay();
    // A missing GameplayManager counts as not being in the lobby, which also prevents a start.
    return gameplay && gameplay->CurrentGameState() == GameState::Lobby;
}

// --- Start.

void GameSettingsHandler::Start() { StartCoroutine(StartPanel()); }

engine::Coroutine GameSettingsHandler::StartPanel() {
    // Board() is called inside the condition on purpose: it fills the reference that IsHost reads
    // later.
    co_await engine::WaitUntil([this] {
        WhiteBoardNetwork* board = Board();
        MapsManager* maps = MapsManager::Instance();
        return board && board->Runner() && maps && maps->IsInitialized();
    });
    RegisterListeners();
    InitializePanel();
    // Comes after InitializePanel, which picks the first map; a push with no map chosen would
    // leave the map off the board.
    if (IsHost()) PushCurrentSettingsToWhiteBoard();
    RefreshMode(true);
    ShowNumberOfHunters();
    // These two calls repeat the labels and, on the host, write the board and the timer durations
    // from the sliders' starting values.
    UpdateHunterWaitTime(WaitMinutes());
    UpdateSearchTime(SearchMinutes());
    panelReady = true;
}

void GameSettingsHandler::RegisterListeners() {
    // Listeners hold this reference instead of a bare pointer and test it on each call, so a
    // button that outlives the panel does nothing.
    engine::Ref<GameSettingsHandler> self(this);
    // Takes the handler as a member pointer and skips buttons that are not assigned.
    auto bind = [&](ui::Button* button, void (GameSettingsHandler::*op)()) {
        if (button)
            button->onClick.AddListener([self, op] {
                if (self) (self.Get()->*op)();
            });
    };
    bind(gameModePreviousButton.Get(), &GameSettingsHandler::PreviousGameMode);
    bind(gameModeNextButton.Get(), &GameSettingsHandler::NextGameMode);
    bind(numberOfHuntersPreviousButton.Get(), &GameSettingsHandler::PreviousNumberOfHunters);
    bind(numberOfHuntersNextButton.Get(), &GameSettingsHandler::NextNumberOfHunters);
    if (hunterWaitTimeSlider)
        hunterWaitTimeSlider->onValueChanged.AddListener([self](float v) {
            if (self) self->UpdateHunterWaitTime(v);
        });
    if (searchTimeSlider)
        searchTimeSlider->onValueChanged.AddListener([self](float v) {
            if (self) self->UpdateSearchTime(v);
        });
}

void GameSettingsHandler::InitializePanel() {
    // False keeps this first pass from writing the mode to the board; StartPanel does that
    // afterwards.
    RefreshMode(false);
    ShowNumberOfHunters();
    ShowTime(hunterWaitTimeText.Get(), "GameSettings_HunterWaitTime", WaitMinutes());
    ShowTime(searchTimeText.Get(), "GameSettings_SearchTime", SearchMinutes());
    RefreshMapButtons();
    // Preselects a concrete map, never a random entry. With nothing playable the selection stays
    // as it was.
    if (const int first = FirstPlayableConcreteEntry(); first >= 0) SelectMapLocal(first);
}

// --- Mode and hunters.

void GameSettingsHandler::RefreshMode(bool writeBoard) {
    if (gameModes.empty()) return;
    // The index is not checked here; both mode buttons keep it in range by wrapping.
    const GameModeSettings& mode = gameModes[static_cast<std::size_t>(currentGameModeIndex)];
    if (gameModeNameText) gameModeNameText->SetText(GameText::GameModeName(mode.modeName));
    if (gameModeDescriptionText) gameModeDescriptionText->SetText(GameText::GameModeDescription(mode.modeName));
    // The chosen mode's icon is opaque, the others half transparent.
    for (std::size_t i = 0; i < gameModes.size(); ++i)
        SetAlpha(gameModes[i].icon.Get(), static_cast<int>(i) == currentGameModeIndex ? 1.0f : 0.5f);
    // The board receives the mode's own name and description, not the translated text shown on the
    // panel.
    if (writeBoard)
        if (WhiteBoardNetwork* board = Board()) board->UpdateBoardGameModeText(mode.modeName, mode.description);
}

void GameSettingsHandler::PreviousGameMode() {
    if (gameModes.empty()) return;
    const int n = static_cast<int>(gameModes.size());
    // Adding n keeps the remainder from going negative: with three modes, stepping back from 0
    // gives (0 - 1 + 3) % 3 = 2.
    currentGameModeIndex = (currentGameModeIndex - 1 + n) % n;
    RefreshMode(true);
}

void GameSettingsHandler::NextGameMode() {
    if (gameModes.empty()) return;
    // Wraps at the end: with three modes, 2 is followed by 0.
    currentGameModeIndex = (currentGameModeIndex + 1) % static_cast<int>(gameModes.size());
    RefreshMode(true);
}

void GameSettingsHandler::NextNumberOfHunters() {
    // The count stops at the maximum instead of wrapping as the modes do.
    if (currentNumberOfHunters < maxNumberOfHunters) {
        ++currentNumberOfHunters;
    } else {
        if (numberOfHuntersNextButton) numberOfHuntersNextButton->SetInteractable(false);
        if (numberOfHuntersPreviousButton) numberOfHuntersPreviousButton->SetInteractable(true);
    }
    // Any count above the minimum can be lowered again, so the other button is enabled.
    if (currentNumberOfHunters > minNumberOfHunters && numberOfHuntersPreviousButton)
        numberOfHuntersPreviousButton->SetInteractable(true);
    ShowNumberOfHunters();
}

void GameSettingsHandler::PreviousNumberOfHunters() {
    // Mirror of NextNumberOfHunters, stopping at the minimum.
    if (currentNumberOfHunters > minNumberOfHunters) {
        --currentNumberOfHunters;
    } else {
        if (numberOfHuntersPreviousButton) numberOfHuntersPreviousButton->SetInteractable(false);
        if (numberOfHuntersNextButton) numberOfHuntersNextButton->SetInteractable(true);
    }
    if (currentNumberOfHunters < maxNumberOfHunters && numberOfHuntersNextButton)
        numberOfHuntersNextButton->SetInteractable(true);
    ShowNumberOfHunters();
}

void GameSettingsHandler::ShowNumberOfHunters() {
    if (numberOfHuntersText) numberOfHuntersText->SetText(std::to_string(currentNumberOfHunters));
    // Writes the board as well as the label, so calling this also publishes the count.
    if (WhiteBoardNetwork* board = Board()) board->UpdateBoardNumberOfHunters(currentNumberOfHunters);
}

// --- Times.

float GameSettingsHandler::WaitMinutes() const { return hunterWaitTimeSlider ? hunterWaitTimeSlider->value() : 0.0f; }
// A missing slider reads as zero minutes, as it does for the wait time.
float GameSettingsHandler::SearchMinutes() const { return searchTimeSlider ? searchTimeSlider->value() : 0.0f; }

void GameSettingsHandler::ShowTime(ui::Label* label, const char* key, float minutes) {
    if (label) label->SetText(GameText::Get(key, FormatMinutes(minutes)));
}

// Every peer updates its own label; only the host goes on to the board and the timer.
void GameSettingsHandler::UpdateHunterWaitTime(float minutes) {
    ShowTime(hunterWaitTimeText.Get(), "GameSettings_HunterWaitTime", minutes);
    if (!IsHost()) return;
    Board()->UpdateBoardHunterWaitTime(FormatMinutes(minutes));
    ApplyTimerDuration(MatchPhaseChain::HuntersAreComming, minutes);
}

void GameSettingsHandler::UpdateSearchTime(float minutes) {
    ShowTime(searchTimeText.Get(), "GameSettings_SearchTime", minutes);
    if (!IsHost()) return;
    Board()->UpdateBoardSearchTime(FormatMinutes(minutes));
    ApplyTimerDuration(MatchPhaseChain::GameplaySearch, minutes);
}

// A missing TimerManager costs only this update: it is logged and the caller continues.
void GameSettingsHandler::ApplyTimerDuration(const char* timerId, float minutes) {
    TimerManager* timers = Timers();
    if (!timers) {
        Log::Warning(std::string("Could not update timer duration for '") + timerId +
                     "' because TimerManager is missing.");
        return;
    }
    // The sliders work in minutes and the timers in seconds: 2.5 becomes 150.
    timers->SetTimerDurationById(timerId, minutes * 60.0f);
}

// Writes both durations again from the sliders, whatever the timers held before.
void GameSettingsHandler::ApplyCurrentTimerDurations() {
    ApplyTimerDuration(MatchPhaseChain::HuntersAreComming, WaitMinutes());
    ApplyTimerDuration(MatchPhaseChain::GameplaySearch, SearchMinutes());
}

// --- Maps.

bool GameSettingsHandler::IsMapEntryPlayable(int entry) const {
    if (entry < 0 || entry >= static_cast<int>(gameMapsSettings.size())) return false;
    MapsManager* maps = MapsManager::Instance();
    if (!maps) return false;
    // A negative MapIndex marks the random entry. It has no map of its own, so it is playable as
    // long as at least one concrete entry is configured.
    const int index = gameMapsSettings[static_cast<std::size_t>(entry)].MapIndex;
    if (index >= 0) return maps->IsMapIndexConfigured(index);
    for (const GameMapsSettings& other : gameMapsSettings)
        if (other.MapIndex >= 0 && maps->IsMapIndexConfigured(other.MapIndex)) return true;
    return false;
}

void GameSettingsHandler::RefreshMapButtons() {
    for (std::size_t i = 0; i < gameMapsSettings.size(); ++i)
        if (ui::Button* button = gameMapsSettings[i].SelectButton.Get())
            button->SetInteractable(IsMapEntryPlayable(static_cast<int>(i)));
}

// Returns a position in gameMapsSettings, not a map index, or -1 when no concrete entry is
// playable.
int GameSettingsHandler::FirstPlayableConcreteEntry() const {
    for (std::size_t i = 0; i < gameMapsSettings.size(); ++i)
        if (gameMapsSettings[i].MapIndex >= 0 && IsMapEntryPlayable(static_cast<int>(i))) return static_cast<int>(i);
    return -1;
}

int GameSettingsHandler::DrawRandomPlayableConcreteEntry() {
    int chosen = -1;
    int count = 0;
    for (std::size_t i = 0; i < gameMapsSettings.size(); ++i) {
        if (gameMapsSettings[i].MapIndex < 0 || !IsMapEntryPlayable(static_cast<int>(i))) continue;
        ++count;
        // Picks evenly in one pass without building a list, relying on Range to leave out its
        // upper bound. The first candidate is always taken, the second replaces it one time in
        // two, the third one time in three, so each of three ends up with a third.
        if (world().random().Range(0, count) == 0) chosen = static_cast<int>(i);
    }
    return chosen;
}

// Changes the panel and the remembered selection but not the board; callers that should publish
// the choice do so themselves.
void GameSettingsHandler::SelectMapLocal(int entry) {
    if (entry < 0 || entry >= static_cast<int>(gameMapsSettings.size())) return;
    const bool playable = IsMapEntryPlayable(entry);
    for (std::size_t i = 0; i < gameMapsSettings.size(); ++i) {
        const GameMapsSettings& map = gameMapsSettings[i];
        // An entry that is not playable gets no mark, though it is still remembered as selected
        // below.
        const bool selected = static_cast<int>(i) == entry && playable;
        // The check mark and the outline are opposites: each entry shows exactly one of them,
        // where both are assigned.
        Show(map.CheckMarkIcon.Get(), selected);
        Show(map.Outline.Get(), !selected);
        if (map.MapOutline) map.MapOutline->SetColor(selected ? selectedMapColor : Color(0, 0, 0, 1));
        if (map.CheckMarkImage) map.CheckMarkImage->SetColor(selected ? selectedMapColor : normalMapColor);
    }
    currentSelectedMap = gameMapsSettings[static_cast<std::size_t>(entry)].MapName;
    // This is the entry's position in the list; TryGetSelectedPlayableMapIndex turns it into a map
    // index.
    currentSelectedMapIndex = entry;
}

void GameSettingsHandler::SetMap(int entry) {
    if (entry < 0 || entry >= static_cast<int>(gameMapsSettings.size())) return;
    // Availability may have changed since the buttons were last drawn, so they are refreshed
    // before the choice is judged.
    RefreshMapButtons();
    if (!IsMapEntryPlayable(entry)) {
        Log::Warning("Map '" + gameMapsSettings[static_cast<std::size_t>(entry)].MapName + "' is not available.");
        // The earlier selection stays in place.
        return;
    }
    SelectMapLocal(entry);
    if (IsHost()) Board()->UpdateBoardMap(currentSelectedMap);
}

// Replaces only the name. The entry used to start a match is still the one in
// currentSelectedMapIndex.
void GameSettingsHandler::UpdateMapName(const std::string& mapName) {
    currentSelectedMap = mapName;
    if (WhiteBoardNetwork* board = Board()) board->UpdateBoardMap(mapName);
}

// Returns the map index to load, or -1 when nothing is playable. With the random entry selected
// each call draws afresh, so a match start must call it once and keep the answer.
int GameSettingsHandler::TryGetSelectedPlayableMapIndex() {
    // Falls back to the first playable map if the selected one is gone, and the host corrects the
    // board to match.
    if (!IsMapEntryPlayable(currentSelectedMapIndex)) {
        const int first = FirstPlayableConcreteEntry();
        if (first < 0) return -1;
        SelectMapLocal(first);
        if (IsHost()) Board()->UpdateBoardMap(currentSelectedMap);
    }
    const GameMapsSettings& current = gameMapsSettings[static_cast<std::size_t>(currentSelectedMapIndex)];
    if (current.MapIndex >= 0) return current.MapIndex;
    // The board keeps showing the random entry's name.
    const int drawn = DrawRandomPlayableConcreteEntry();
    // The draw gives a list position, which is converted here: a draw of 2 returns the MapIndex
    // stored in the third entry.
    return drawn < 0 ? -1 : gameMapsSettings[static_cast<std::size_t>(drawn)].MapIndex;
}

// --- Start and the lobby.

void GameSettingsHandler::ConfirmSelectedMapAndStartGame() {
    if (!IsHost()) return;
    // A second press, or the panel reopened during a match, must not confirm
    // another map or restart the phases.
    if (!IsInLobby()) {
        Log::Warning("The match can only be started from the lobby.");
        return;
    }
    // The collaborators and the map are checked before TrySetGameInProgress, so a failure here
    // leaves the room unlocked.
    TimerManager* timers = Timers();
    if (!timers) {
        Log::Error("TimerManager is missing.");
        return;
    }
    MapsManager* maps = MapsManager::Instance();
    if (!maps) {
        Log::Error("MapsManager is missing.");
        return;
    }
    const int mapIndex = TryGetSelectedPlayableMapIndex();
    if (mapIndex < 0) {
        Log::Error("No playable map is selected.");
        return;
    }
    if (!AdsController::Instance()) {
        Log::Error("AdsController is missing.");
        // The stand is made ready again, so the host can try another start.
        RestoreStartInteraction();
        return;
    }
    GameplayManager* gameplay = Gameplay();
    // The last step that can refuse the start; the map is confirmed and the timer started only
    // after it succeeds.
    if (!gameplay || !gameplay->TrySetGameInProgress()) {
        Log::Error("GameplayManager could not lock the room before starting the game.");
        RestoreStartInteraction();
        return;
    }
    maps->ConfirmMapForEveryone(mapIndex);
    // Set before the first timer starts, so the wait and search phases run with the lengths now on
    // the sliders.
    ApplyCurrentTimerDurations();
    timers->StartTimerById(SelectingHuntersTimerId);
}

void GameSettingsHandler::RestoreStartInteraction() {
    // Replaces a reset that is still pending, so only one is ever waiting.
    if (restoreStartInteractionCoroutine.IsRunning()) StopCoroutine(restoreStartInteractionCoroutine);
    restoreStartInteractionCoroutine = StartCoroutine(RestoreStartInteractionNextFrame());
}

engine::Coroutine GameSettingsHandler::RestoreStartInteractionNextFrame() {
    // The stand is reset on the next frame, not inside the call that failed to start the match.
    co_await engine::WaitForNextFrame();
    // The handle is dropped before the reset, because the routine has nothing left to stop.
    restoreStartInteractionCoroutine = {};
    if (InteractableGameSettings* stand = Stand()) stand->ResetForLobby();
}

// Sends the whole panel to the board in one go, after setup and after each lobby reset.
void GameSettingsHandler::PushCurrentSettingsToWhiteBoard() {
    WhiteBoardNetwork* board = Board();
    if (!board) return;
    if (!gameModes.empty()) {
        const GameModeSettings& mode = gameModes[static_cast<std::size_t>(currentGameModeIndex)];
        board->UpdateBoardGameModeText(mode.modeName, mode.description);
    }
    board->UpdateBoardNumberOfHunters(currentNumberOfHunters);
    board->UpdateBoardHunterWaitTime(FormatMinutes(WaitMinutes()));
    board->UpdateBoardSearchTime(FormatMinutes(SearchMinutes()));
    // Keeps the host's timers in step with the times just written to the board.
    if (IsHost()) ApplyCurrentTimerDurations();
    // A negative index means no map has been chosen yet, so the board's map is left alone.
    if (currentSelectedMapIndex >= 0) board->UpdateBoardMap(currentSelectedMap);
}

void GameSettingsHandler::ResetForLobby() {
    // The stand is reset directly further down, so a pending reset is no longer needed.
    if (restoreStartInteractionCoroutine.IsRunning()) StopCoroutine(restoreStartInteractionCoroutine);
    restoreStartInteractionCoroutine = {};
    if (settingsPanel) settingsPanel->SetActive(false);
    RefreshMapButtons();
    // A selection that is still playable survives into the next round; otherwise the first
    // playable map takes its place.
    if (!IsMapEntryPlayable(currentSelectedMapIndex)) {
        if (const int first = FirstPlayableConcreteEntry(); first >= 0) SelectMapLocal(first);
    }
    if (InteractableGameSettings* stand = Stand()) stand->ResetForLobby();
    // Comes last so that the board receives the map selection settled above.
    if (IsHost()) PushCurrentSettingsToWhiteBoard();
}

void GameSettingsHandler::ToggleSettingsPanel() {
    // Only the host can open the panel, so other players pressing the key see nothing.
    if (!IsHost() || !settingsPanel) return;
    // The panel opens only in the lobby; an open one can always be closed.
    if (!settingsPanel->activeSelf() && !IsInLobby()) return;
    settingsPanel->SetActive(!settingsPanel->activeSelf());
}

void GameSettingsHandler::Update() {
    // Polled each frame; the toggle itself decides whether the key has any effect.
    if (world().input().GetKeyDown(engine::KeyCode::P)) ToggleSettingsPanel();
    // The match has started: the panel has nothing left to set.
    if (settingsPanel && settingsPanel->activeSelf() && Gameplay() && !IsInLobby()) settingsPanel->SetActive(false);
}

void GameSettingsHandler::OnEnable() {
    engine::Ref<GameSettingsHandler> self(this);
    // The returned id is kept because OnDisable needs it to remove exactly this listener.
    localeChanged =
        locale::LocalizationSettings::Of(world()).SelectedLocaleChanged.AddListener([self](const locale::LocalePtr&) {
            // A language change that comes before the board is found is ignored; StartPanel writes
            // the texts later anyway.
            if (!self || !self->Board()) return;
            // Redraws the translated labels only. The board's mode text does not depend on this
            // player's language, so it is not written again.
            self->RefreshMode(false);
            self->ShowTime(self->hunterWaitTimeText.Get(), "GameSettings_HunterWaitTime", self->WaitMinutes());
            self->ShowTime(self->searchTimeText.Get(), "GameSettings_SearchTime", self->SearchMinutes());
        });
}

void GameSettingsHandler::OnDisable() {
    // Pairs with OnEnable; without it each new enable would add another listener and repeat the
    // redraw.
    locale::LocalizationSettings::Of(world()).SelectedLocaleChanged.RemoveListener(localeChanged);
}

}  // namespace hs
