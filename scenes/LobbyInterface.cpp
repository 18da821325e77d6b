/*
 * Builds the lobby's settings and room interface and connects it to the white board and gameplay
 * manager passed in. Build fills the board's text fields and sets the manager's
 * gameSettingsHandler and roomGuardHandler. The stand's button toggles the settings panel, whose
 * buttons pick a map or start the game; the prompt's two answers go to RoomGuardHandler. Listeners
 * hold a Ref and test it before calling, so a click that comes after its target is gone does
 * nothing.
 */
#include "scenes/LobbyInterface.h"

#include <string>

#include "match/GameSettingsHandler.h"
#include "match/GameplayManager.h"
#include "match/InteractableGameSettings.h"
#include "match/LobbyManager.h"
#include "match/RoomGuardHandler.h"
#include "match/WhiteBoardNetwork.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/net/NetworkObject.h"
#include "platform/physics/BoxCollider.h"
#include "scenes/MapTemplates.h"

namespace hs {

namespace {

engine::GameObject* Child(const std::string& name, engine::GameObject* parent) {
    return engine::World::Current().CreateGameObject(name, parent->transform());
}

ui::Label* LabelUnder(const std::string& name, engine::GameObject* parent) {
    return Child(name, parent)->AddComponent<ui::Label>();
}

ui::Button* ButtonUnder(const std::string& name, engine::GameObject* parent) {
    return Child(name, parent)->AddComponent<ui::Button>();
}

ui::Slider* SliderUnder(const std::string& name, engine::GameObject* parent, float min, float max, float value) {
    auto* slider = Child(name, parent)->AddComponent<ui::Slider>();
    // The range and whole-number steps come first, so the start value is set against the final
    // limits. It is set without notice because the panel is still being put together.
    slider->SetRange(min, max);
    slider->SetWholeNumbers(true);
    slider->SetValueWithoutNotify(value);
    return slider;
}

ui::Image* ImageUnder(const std::string& name, engine::GameObject* parent) {
    return Child(name, parent)->AddComponent<ui::Image>();
}

void BuildBoardTexts(WhiteBoardNetwork& board) {
    engine::GameObject* object = board.gameObject();
    board.boardGameModeNameText = LabelUnder("ModeName", object);
    board.boardGameModeDescriptionText = LabelUnder("ModeDescription", object);
    board.boardNumberOfHuntersText = LabelUnder("NumberOfHunters", object);
    board.boardHunterWaitTimeText = LabelUnder("HunterWaitTime", object);
    board.boardSearchTimeText = LabelUnder("SearchTime", object);
    board.boardMapText = LabelUnder("Map", object);
}

InteractableGameSettings* BuildStand() {
    engine::World& world = engine::World::Current();
    engine::GameObject* stand = world.CreateGameObject("SettingsStand");
    stand->AddComponent<net::NetworkObject>();
    // The height is half of the collider's 1.5, so the stand spans y = 0 to 1.5 and rests on the
    // lobby floor, whose top is at y = 0.
    stand->transform()->SetPosition(Vector3(4, 0.75f, -10));
    stand->AddComponent<physics::BoxCollider>()->SetSize(Vector3(1, 1.5f, 0.5f));
    auto* interactable = stand->AddComponent<InteractableGameSettings>();
    engine::GameObject* button = Child("InteractionButton", stand);
    button->SetActive(false);
    interactable->interactionButton = button;
    return interactable;
}

// Adds one selectable map to the panel. Two numbers must not be mixed up: the entry index is the
// place in gameMapsSettings, while mapIndex is the place in MapTemplates, or -1 for the random
// entry. With three maps, Random is entry 3 with a MapIndex of -1, and its button calls SetMap(3).
void AddMapEntry(GameSettingsHandler& panel, engine::GameObject* list, const std::string& name, int mapIndex) {
    engine::GameObject* entry = Child("Map_" + name, list);
    // This reference points into the list and may not survive the next emplace_back, so it is used
    // only within this call. The listener below captures the index instead.
    GameMapsSettings& map = panel.gameMapsSettings.emplace_back();
    map.MapName = name;
    map.MapIndex = mapIndex;
    map.SelectButton = entry->AddComponent<ui::Button>();
    map.CheckMarkImage = ImageUnder("CheckMark", entry);
    map.CheckMarkIcon = ImageUnder("CheckMarkIcon", entry);
    map.Outline = ImageUnder("Outline", entry);
    map.MapOutline = ImageUnder("MapOutline", entry);
    // Read after the entry was added, so the last place is this entry's own.
    const int entryIndex = static_cast<int>(panel.gameMapsSettings.size()) - 1;
    engine::Ref<GameSettingsHandler> self(&panel);
    map.SelectButton->onClick.AddPersistentListener([self, entryIndex] {
        if (self) self->SetMap(entryIndex);
    });
}

// The room code with its copy button, and the post-game prompt.
void BuildRoomCodeAndPrompt(GameplayManager& gameplay) {
    engine::World& world = engine::World::Current();
    engine::GameObject* lobby = world.CreateGameObject("LobbyUi");
    engine::GameObject* codePanel = Child("RoomIdPanel", lobby);
    codePanel->SetActive(false);
    auto* lobbyManager = lobby->AddComponent<LobbyManager>();
    lobbyManager->roomIdPanel = codePanel;
    lobbyManager->roomIdText = LabelUnder("RoomId", codePanel);
    engine::Ref<LobbyManager> code(lobbyManager);
    ButtonUnder("Copy", codePanel)->onClick.AddPersistentListener([code] {
        if (code) code->CopyRoomIdToClipboard();
    });
    // This listener is stored in the gameplay manager and not on a button of this interface, so
    // the Ref also covers the LobbyManager being destroyed before the manager.
    gameplay.OnReturnToLobby.AddPersistentListener([code] {
        if (code) code->GPM_OnLobbyReset();
    });

    engine::GameObject* guard = world.CreateGameObject("RoomGuard");
    // Kept off while it is put together and switched on once roomGuardUI and gameplayManager are
    // set, so the handler is never active without them.
    guard->SetActive(false);
    engine::GameObject* ui = Child("RoomGuardUI", guard);
    LabelUnder("Question", ui);
    auto* yes = ButtonUnder("Yes", ui);
    LabelUnder("Label", yes->gameObject())->SetText("Yes");
    auto* no = ButtonUnder("No", ui);
    LabelUnder("Label", no->gameObject())->SetText("No");
    auto* prompt = guard->AddComponent<RoomGuardHandler>();
    prompt->roomGuardUI = ui;
    prompt->gameplayManager = &gameplay;
    guard->SetActive(true);
    engine::Ref<RoomGuardHandler> p(prompt);
    yes->onClick.AddPersistentListener([p] {
        if (p) p->KeepPlaying();
    });
    no->onClick.AddPersistentListener([p] {
        if (p) p->LeaveRoom();
    });
    gameplay.roomGuardHandler = prompt;
}

}  // namespace

void LobbyInterface::Build(WhiteBoardNetwork& board, GameplayManager& gameplay) {
    engine::World& world = engine::World::Current();
    BuildBoardTexts(board);
    InteractableGameSettings* stand = BuildStand();

    engine::GameObject* root = world.CreateGameObject("GameSettings");
    // The visible panel is a child, and the handler sits on the root. Hiding the panel therefore
    // leaves the handler active, ready for the stand's button to open it again.
    engine::GameObject* panelObject = Child("SettingsPanel", root);
    auto* panel = root->AddComponent<GameSettingsHandler>();
    panel->settingsPanel = panelObject;
    panel->whiteBoardNetwork = &board;
    panel->gameplayManager = &gameplay;
    panel->gameSettingsInteractable = stand;
    panel->gameModePreviousButton = ButtonUnder("ModePrevious", panelObject);
    panel->gameModeNextButton = ButtonUnder("ModeNext", panelObject);
    panel->numberOfHuntersPreviousButton = ButtonUnder("HuntersPrevious", panelObject);
    panel->numberOfHuntersNextButton = ButtonUnder("HuntersNext", panelObject);
    panel->gameModeNameText = LabelUnder("ModeName", panelObject);
    panel->gameModeDescriptionText = LabelUnder("ModeDescription", panelObject);
    panel->numberOfHuntersText = LabelUnder("NumberOfHunters", panelObject);
    panel->hunterWaitTimeText = LabelUnder("HunterWaitTime", panelObject);
    panel->searchTimeText = LabelUnder("SearchTime", panelObject);
    panel->hunterWaitTimeSlider =
        SliderUnder("HunterWaitSlider", panelObject, HunterWaitMinutesMin, HunterWaitMinutesMax, HunterWaitMinutesMin);
    // Starts at 2 minutes, which equals the 120 seconds of GameScenes::GameplaySearchSeconds.
    panel->searchTimeSlider = SliderUnder("SearchSlider", panelObject, SearchMinutesMin, SearchMinutesMax, 2);
    // The order here sets each mode's place in gameModes: Basic comes before Infection.
    for (const char* mode : {"Basic", "Infection"}) {
        GameModeSettings& entry = panel->gameModes.emplace_back();
        entry.modeName = mode;
        entry.icon = ImageUnder(std::string(mode) + "Icon", panelObject);
    }
    engine::GameObject* maps = Child("Maps", panelObject);
    const auto& data = MapTemplates::Of(world);
    // Entries follow the order of MapTemplates, so MapIndex i means data[i]. Random is added last,
    // so it does not shift the real maps away from their own indices.
    for (std::size_t i = 0; i < data.size(); ++i) AddMapEntry(*panel, maps, data[i].name, static_cast<int>(i));
    AddMapEntry(*panel, maps, "Random", -1);
    engine::Ref<GameSettingsHandler> self(panel);
    ButtonUnder("Start", panelObject)->onClick.AddPersistentListener([self] {
        if (self) self->ConfirmSelectedMapAndStartGame();
    });
    // Hangs under the stand's InteractionButton, which starts inactive, so it can be pressed only
    // while that object is switched on.
    ButtonUnder("OpenSettings", stand->interactionButton.Get())->onClick.AddPersistentListener([self] {
        if (self) self->ToggleSettingsPanel();
    });
    panelObject->SetActive(false);
    gameplay.gameSettingsHandler = panel;
    BuildRoomCodeAndPrompt(gameplay);
}

}  // namespace hs
