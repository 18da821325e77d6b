/*
 * Builds the contents of the menu's create-room and join-room panels and connects their controls
 * to the handler component on each panel root. The small helpers create named children; the
 * builders store them in the handler's fields and attach listeners that call back into it.
 * Listeners hold the handler through a Ref and test it first, so a click after the panel has gone
 * does nothing. Rows of the room list come from a template that the join panel keeps.
 */
#include "scenes/RoomPanelsScene.h"

#include <string>

#include "foundation/UI_Button.h"
#include "platform/engine/World.h"
#include "platform/media/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Toggle.h"

namespace hs {

namespace {

engine::GameObject* Create(const std::string& name, engine::GameObject& parent) {
    return engine::World::Current().CreateGameObject(name, parent.transform());
}

// With the default width of 0 no RectTransform is added here; a positive width gives a box of that
// width and 48 high.
ui::Label* MakeLabel(const std::string& name, engine::GameObject& parent, float width = 0) {
    engine::GameObject* object = Create(name, parent);
    if (width > 0) object->AddComponent<ui::RectTransform>()->SetSizeDelta(Vector2(width, 48));
    auto* label = object->AddComponent<ui::Label>();
    // What these labels show may come from other players.
    label->SetRichText(false);
    return label;
}

ui::Button* MakeButton(const std::string& name, engine::GameObject& parent) {
    return Create(name, parent)->AddComponent<ui::Button>();
}

}  // namespace

// Either panel may be absent from the menu, and the other is still built.
void RoomPanelsScene::Build(const MainMenuScene::Panels& menu) {
    if (menu.createRoom) BuildCreateRoomPanel(*menu.createRoom);
    if (menu.joinRoom) BuildJoinRoomPanel(*menu.joinRoom);
}

// Adds the handler first, since the controls below are stored in its fields and their listeners
// refer to it. The caller gets the handler but does not own it; it lives on the root.
CreateRoomPanelHandler* RoomPanelsScene::BuildCreateRoomPanel(engine::GameObject& root) {
    auto* panel = root.AddComponent<CreateRoomPanelHandler>();
    panel->roomNameInput = Create("RoomNameInput", root)->AddComponent<ui::InputField>();
    // The suggested name is the room's name field itself.
    panel->defaultUserNameAsRoom = panel->roomNameInput;
    panel->roomCodeInput = Create("RoomCodeInput", root)->AddComponent<ui::InputField>();
    panel->currentRoomMaxPlayersText = MakeLabel("MaxPlayers", root);

    ui::Button* increase = MakeButton("IncreaseMaxPlayers", root);
    ui::Button* decrease = MakeButton("DecreaseMaxPlayers", root);
    panel->increaseMaxPlayersButton = increase;
    panel->decreaseMaxPlayersButton = decrease;
    // Each button has a canvas group of its own, so one can be dimmed at a limit while the other
    // stays bright.
    panel->increaseMaxPlayersCanvasGroup = increase->gameObject()->AddComponent<ui::CanvasGroup>();
    panel->decreaseMaxPlayersCanvasGroup = decrease->gameObject()->AddComponent<ui::CanvasGroup>();
    panel->canvaGroupAlpha = 0.5f;
    engine::Ref<CreateRoomPanelHandler> handler(panel);
    increase->onClick.AddPersistentListener([handler] {
        if (handler) handler->IncreaseMaxPlayers();
    });
    decrease->onClick.AddPersistentListener([handler] {
        if (handler) handler->DecreaseMaxPlayers();
    });

    auto* publicToggle = Create("PublicToggle", root)->AddComponent<ui::Toggle>();
    // The toggle takes its first state from the handler's own default. Setting it without
    // notifying, and before the listener is added, keeps the build from counting as a choice by
    // the player.
    publicToggle->SetIsOnWithoutNotify(panel->isRoomPublic);
    publicToggle->onValueChanged.AddPersistentListener([handler](bool on) {
        if (handler) handler->SetRoomPrivacy(on);
    });

    MakeButton("CreateRoom", root)->onClick.AddPersistentListener([handler] {
        if (handler) handler->Btn_CreateRoomFromUI();
    });
    // The plain button is fetched here, not added, so it must be on the object once UI_Button is.
    // Adding one separately could leave two on the same object.
    engine::GameObject* join = Create("JoinByCode", root);
    panel->joinRoomByCodeButton = join->AddComponent<UI_Button>();
    join->GetComponent<ui::Button>()->onClick.AddPersistentListener([handler] {
        if (handler) handler->JoinRoomByCode();
    });

    // The animator sits on the code field itself, so the error animation plays where the code was
    // typed. Idle is added first, and the error state takes its name from the handler's constant,
    // so the handler can find it.
    auto* animator = panel->roomCodeInput->gameObject()->AddComponent<media::Animator>();
    animator->AddState(0, "Idle", 1);
    animator->AddState(0, std::string(CreateRoomPanelHandler::JoinErrorAnimatorState), 0.5f, false);
    panel->joinInputAnimation = animator;
    return panel;
}

// Builds the list's container, the status area and the refresh button. The container starts empty;
// its rows are made from the template stored below.
JoinRoomPanelHandler* RoomPanelsScene::BuildJoinRoomPanel(engine::GameObject& root) {
    auto* panel = root.AddComponent<JoinRoomPanelHandler>();
    panel->roomListContent = Create("RoomListContent", root)->transform();
    engine::GameObject* status = Create("RoomSearchStatus", root);
    panel->roomSearchStatusRoot = status;
    // Loading is left active and the no-rooms message is switched off, so a freshly built panel
    // does not claim an empty list before a search has run.
    panel->loadingMessageHolder = Create("Loading", *status);
    engine::GameObject* error = Create("NoRooms", *status);
    panel->errorMessageHolder = error;
    MakeLabel("Text", *error)->SetText("No rooms found");
    error->SetActive(false);
    panel->roomSearchStatusText = MakeLabel("StatusText", *status);
    panel->roomItemPrefab = RoomItemTemplate();
    MakeButton("Refresh", root)->onClick.AddPersistentListener([handler = engine::Ref<JoinRoomPanelHandler>(panel)] {
        if (handler) handler->RefreshRoomList();
    });
    return panel;
}

// The builder captures nothing, so the template does not depend on the panel that made it. Each
// row it builds gets its own handler, labels and button.
engine::ObjectTemplate RoomPanelsScene::RoomItemTemplate() {
    return engine::ObjectTemplate("RoomItem", [](engine::GameObject& row) {
        auto* item = row.AddComponent<RoomItemHandler>();
        // Only the name gets a fixed width, 288, as it is the text whose length varies with what a
        // player typed.
        item->roomNameText = MakeLabel("RoomName", row, RoomNameWidth);
        item->currentPlayersText = MakeLabel("Players", row);
        item->currentRommStatusText = MakeLabel("Status", row);
        ui::Button* button = MakeButton("Join", row);
        item->joinButton = button;
        // Both faces are children of the one button, so joining and spectating share a single
        // click target.
        item->_join = Create("JoinFace", *button->gameObject());
        item->_spectate = Create("SpectateFace", *button->gameObject());
    });
}

}  // namespace hs
