#pragma once

#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"

namespace hs {

class GameplayManager;
class InteractableGameSettings;
class TimerManager;
class WhiteBoardNetwork;

struct GameModeSettings {
    std::string modeName;  // "Infection" selects the infection mode
    std::string description;
    engine::Ref<ui::Image> icon;
};

struct GameMapsSettings {
    std::string MapName;  // written to the board ("Office", "Random", ...)
    engine::Ref<ui::Image> CheckMarkImage;
    engine::Ref<ui::Image> CheckMarkIcon;
    engine::Ref<ui::Image> Outline;
    engine::Ref<ui::Image> MapOutline;
    engine::Ref<ui::Button> SelectButton;
    int MapIndex = 0;  // into the maps manager's list; negative: the random entry
};

// The host's settings panel in the lobby: mode, hunter count, the two phase
// times in minutes and the map. Each change goes to the white board and, for
// the times, to the timers; the start locks the room, confirms the map for
// everyone and opens the match. A client's panel only updates its own texts.
class GameSettingsHandler final : public engine::Behaviour {
public:
    static constexpr const char* SelectingHuntersTimerId = "SelectingHunters";

    engine::Ref<engine::GameObject> settingsPanel;
    engine::Ref<ui::Button> gameModePreviousButton, gameModeNextButton;
    engine::Ref<ui::Button> numberOfHuntersPreviousButton, numberOfHuntersNextButton;
    engine::Ref<ui::Label> gameModeNameText, gameModeDescriptionText, numberOfHuntersText;
    engine::Ref<ui::Label> hunterWaitTimeText, searchTimeText;
    std::vector<GameModeSettings> gameModes;
    std::vector<GameMapsSettings> gameMapsSettings;
    engine::Ref<WhiteBoardNetwork> whiteBoardNetwork;
    engine::Ref<ui::Slider> hunterWaitTimeSlider, searchTimeSlider;
    int minNumberOfHunters = 1;
    int maxNumberOfHunters = 16;
    Color selectedMapColor{0.015686275f, 0.6509804f, 0.0f, 1.0f};
    Color normalMapColor{1, 1, 1, 1};
    engine::Ref<TimerManager> timerManager;
    engine::Ref<GameplayManager> gameplayManager;
    engine::Ref<InteractableGameSettings> gameSettingsInteractable;

    // --- Panel operations (buttons, sliders, map entries, the stand).
    void ToggleSettingsPanel();
    void PreviousGameMode();
    void NextGameMode();
    void PreviousNumberOfHunters();
    void NextNumberOfHunters();
    void UpdateHunterWaitTime(float minutes);
    void UpdateSearchTime(float minutes);
    void SetMap(int entry);
    void ConfirmSelectedMapAndStartGame();
    void ResetForLobby();
    void UpdateMapName(const std::string& mapName);
    void PushCurrentSettingsToWhiteBoard();
    void ApplyCurrentTimerDurations();

    // The maps-list index the start would confirm (a fresh draw for the
    // random entry), or -1.
    int TryGetSelectedPlayableMapIndex();
    bool IsMapEntryPlayable(int entry) const;

    bool IsPanelReady() const { return panelReady; }
    bool IsPanelOpen() const { return settingsPanel && settingsPanel->activeSelf(); }
    int CurrentNumberOfHunters() const { return currentNumberOfHunters; }
    int CurrentGameModeIndex() const { return currentGameModeIndex; }
    int CurrentSelectedMapIndex() const { return currentSelectedMapIndex; }
    const std::string& CurrentSelectedMap() const { return currentSelectedMap; }

    // Minutes as the panel and the board show them: whole, no decimals.
    static std::string FormatMinutes(float minutes);

protected:
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Coroutine StartPanel();
    engine::Coroutine RestoreStartInteractionNextFrame();
    bool IsHost() const;
    bool IsInLobby();
    WhiteBoardNetwork* Board();
    TimerManager* Timers();
    GameplayManager* Gameplay();
    InteractableGameSettings* Stand();
    void RegisterListeners();
    void InitializePanel();
    void RefreshMode(bool writeBoard);
    void ShowNumberOfHunters();
    void ShowTime(ui::Label* label, const char* key, float minutes);
    void ApplyTimerDuration(const char* timerId, float minutes);
    void RefreshMapButtons();
    void SelectMapLocal(int entry);
    int FirstPlayableConcreteEntry() const;
    int DrawRandomPlayableConcreteEntry();
    void RestoreStartInteraction();
    float WaitMinutes() const;
    float SearchMinutes() const;

    int currentNumberOfHunters = 1;
    int currentGameModeIndex = 0;
    int currentSelectedMapIndex = -1;
    std::string currentSelectedMap;
    bool panelReady = false;
    engine::CoroutineHandle restoreStartInteractionCoroutine;
    engine::ListenerId localeChanged;
};

}  // namespace hs
