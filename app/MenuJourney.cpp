/*
 * Drives one phone's main menu by tapping and typing on its panels, then judges whether the
 * attempt led into a room. ToMainPanel is repeated until it returns true; OpenCreatePanel or
 * OpenRoomList follows, then a check with ReadyToCreate or ListShows, then CreateRoom, JoinByCode
 * or TapRoom. Those last three set step_ and clear startSeen_, from which Result works out the
 * outcome. Observe runs beside them each frame and reports changes against the state it saved the
 * time before. The public methods open a WorldScope first, because lookups such as
 * MainMenuManager::Instance() are given no world.
 */
#include "app/MenuJourney.h"

#include <utility>

#include "frontend/CreateRoomPanelHandler.h"
#include "frontend/JoinRoomPanelHandler.h"
#include "frontend/MainMenuManager.h"
#include "frontend/SplashScreenHandler.h"
#include "frontend/UserNameManager.h"
#include "platform/engine/GameObject.h"
#include "platform/mobile/AdsMediationService.h"
#include "platform/ui/FindChild.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Toggle.h"
#include "rooms/FusionRoomFlow.h"
#include "services/AdsController.h"
#include "services/AdsMediation.h"
#include "scenes/MainMenuScene.h"
#include "services/Show.h"
#include "platform/engine/Time.h"

namespace hs {

namespace {

// Gives null when the panel has no child of that name; Tap ignores null, so the result can be
// passed straight on.
engine::GameObject* Child(engine::Component& panel, const char* name) {
    engine::Transform* child = ui::FindChildByName(*panel.transform(), name);
    return child ? child->gameObject() : nullptr;
}

// The field is cleared first so that a name already in it is replaced, not added to: typing "Bob"
// over "Ann" gives "Bob", not "AnnBob". Type comes between activating and deactivating, so the
// field has the focus while the text arrives. Callers quote the field's own text afterwards, which
// shows what the field kept.
void TypeInto(ui::InputField* input, const std::string& text) {
    if (!input) return;
    input->SetText("");
    input->ActivateInputField();
    input->Type(text);
    input->DeactivateInputField();
}

// A missing flow or a flow without a runner counts as not in a session.
bool InSession(FusionRoomFlow* flow) {
    net::NetworkRunner* runner = flow ? flow->Runner() : nullptr;
    return runner && runner->IsInSession();
}

}  // namespace

// The true argument includes inactive objects. OpenCreatePanel depends on that, since it must find
// the panel while it is still closed.
CreateRoomPanelHandler* MenuJourney::CreatePanel() const {
    return world_->FindObjectOfType<CreateRoomPanelHandler>(true);
}

JoinRoomPanelHandler* MenuJourney::ListPanel() const { return world_->FindObjectOfType<JoinRoomPanelHandler>(true); }

// Relies on the caller's WorldScope. The message goes out before the tap, so it comes ahead of
// anything the tap itself causes to be said.
bool MenuJourney::TapMainPanelButton(const char* name) {
    MainMenuManager* menu = MainMenuManager::Instance();
    engine::GameObject* main = menu ? menu->m_MainPanel.Get() : nullptr;
    if (!main || !main->activeInHierarchy()) return false;
    engine::Transform* button = ui::FindChildByName(*main->transform(), name);
    if (!button) return false;
    say_(std::string("main panel: taps ") + name);
    Tap(button->gameObject());
    return true;
}

// Deals with at most one obstacle a call and returns false after it, even when a button was
// tapped, so the next call looks at the menu afresh instead of assuming the tap has already taken
// effect. The checks go from the outermost cover inwards: splash, terms, welcome, main panel.
bool MenuJourney::ToMainPanel(const std::string& userName) {
    engine::WorldScope scope(*world_);
    MainMenuManager* menu = MainMenuManager::Instance();
    if (!menu) return false;
    // The splash covers the menu until its network is ready.
    SplashScreenHandler* splash = world_->FindObjectOfType<SplashScreenHandler>(true);
    if (splash && splash->gameObject()->activeInHierarchy()) return false;
    if (engine::GameObject* terms = menu->m_TermsPanel.Get(); terms && terms->activeInHierarchy()) {
        say_("terms: taps agree");
        if (engine::Transform* agree = ui::FindChildByName(*terms->transform(), "Btn_Agree")) Tap(agree->gameObject());
        return false;
    }
    UserNameManager* names = menu->m_UserNameManager.Get();
    if (engine::GameObject* welcome = names ? names->welcomePanel.Get() : nullptr;
        welcome && welcome->activeInHierarchy()) {
        // Typed before the message is built, because the message reads the name back from the
        // field.
        TypeInto(names->welcomeInputField.Get(), userName);
        say_("welcome: types the name " + names->welcomeInputField->text() + " and taps go");
        if (engine::Transform* go = ui::FindChildByName(*welcome->transform(), "Btn_Go")) Tap(go->gameObject());
        return false;
    }
    engine::GameObject* main = menu->m_MainPanel.Get();
    FusionRoomFlow* flow = FusionRoomFlow::Instance();
    return main && main->activeInHierarchy() && flow && flow->IsMainMenuNetworkReady();
}

// Lists the active direct children of the menu root in sibling order: with A and B active it gives
// "A, B". The main panel's entry also carries the title text, so Observe reports a changed title
// as a changed state.
std::string MenuJourney::MenuState() const {
    MainMenuManager* menu = MainMenuManager::Instance();
    if (!menu) return "";
    std::string shown;
    engine::Transform* root = menu->transform();
    for (int i = 0; i < root->childCount(); ++i) {
        engine::GameObject* child = root->GetChild(i)->gameObject();
        if (!child->activeSelf()) continue;
        std::string what = child->name();
        if (what == MainMenuScene::MainPanelName && menu->m_UserNameManager && menu->m_UserNameManager->titleText)
            what += " (" + menu->m_UserNameManager->titleText->text() + ")";
        shown += (shown.empty() ? "" : ", ") + what;
    }
    return shown;
}

void MenuJourney::Tap(engine::GameObject* target) {
    if (target) ui::VirtualPointer().Tap(*target);
}

// An open panel is left alone, so repeated calls neither tap again nor move
// createPanelOpenedFrame_. The frame is stored only after a tap was made.
void MenuJourney::OpenCreatePanel() {
    engine::WorldScope scope(*world_);
    CreateRoomPanelHandler* panel = CreatePanel();
    if (!panel || panel->gameObject()->activeSelf()) return;
    if (!TapMainPanelButton("Btn_CreateRoom")) return;
    createPanelOpenedFrame_ = engine::Time::frameCount();
}

// A panel opened in frame 120 is refused in frame 120 and considered from 121 on. The initial -1
// lets a panel that was opened some other way pass this test.
bool MenuJourney::ReadyToCreate() const {
    engine::WorldScope scope(*world_);
    CreateRoomPanelHandler* panel = CreatePanel();
    if (!panel || !panel->gameObject()->activeInHierarchy() || engine::Time::frameCount() <= createPanelOpenedFrame_)
        return false;
    AdsController* controller = AdsController::Instance();
    AdsMediation* ads = controller ? controller->adsMediation.Get() : nullptr;
    mobile::AdsMediationService* service = mobile::AdsMediationService::Of(*world_);
    // Without ads to wait for, the panel is ready at once.
    if (!ads || !service || !Show::Values().Show_Ads) return true;
    // With ads shown, both the mediation's start and the loading of this rewarded unit must be
    // finished.
    return ads->init && service->IsReady(mobile::AdPlacement::Rewarded, ads->rewardedUnitID);
}

void MenuJourney::CreateRoom(const std::string& roomName, int maxPlayers, bool isPublic) {
    engine::WorldScope scope(*world_);
    CreateRoomPanelHandler* panel = CreatePanel();
    if (!panel) return;
    TypeInto(panel->roomNameInput.Get(), roomName);
    // A tap flips the toggle, so it is tapped only when it differs from the wanted privacy.
    if (auto* privacy = ui::FindChildComponent<ui::Toggle>(*panel->transform(), "PublicToggle"))
        if (privacy->isOn() != isPublic) Tap(privacy->gameObject());
    // The count is only raised. A request for 20 on a panel whose button stops being interactable
    // at 12 ends with 12, and a request below the current count changes nothing.
    while (panel->currentMaxPlayers < maxPlayers && panel->increaseMaxPlayersButton &&
           panel->increaseMaxPlayersButton->IsInteractable())
        Tap(panel->increaseMaxPlayersButton->gameObject());
    say_("create panel: room " + panel->roomNameInput->text() + ", up to " + std::to_string(panel->currentMaxPlayers) +
         " players, " + (panel->isRoomPublic ? "public" : "private") + "; presses create");
    Tap(Child(*panel, "CreateRoom"));
    // Begins a new attempt for Result. Clearing startSeen_ keeps a start seen in an earlier
    // attempt from making this one look failed.
    step_ = Step::Creating;
    startSeen_ = false;
}

void MenuJourney::JoinByCode(const std::string& code) {
    engine::WorldScope scope(*world_);
    CreateRoomPanelHandler* panel = CreatePanel();
    if (!panel) return;
    TypeInto(panel->roomCodeInput.Get(), code);
    say_("join by code: types " + panel->roomCodeInput->text() + " and presses join");
    Tap(Child(*panel, "JoinByCode"));
    step_ = Step::JoiningByCode;
    startSeen_ = false;
}

void MenuJourney::OpenRoomList() {
    engine::WorldScope scope(*world_);
    JoinRoomPanelHandler* list = ListPanel();
    if (list && !list->gameObject()->activeSelf()) TapMainPanelButton("Btn_JoinRoom");
}

bool MenuJourney::ListShows(const std::string& roomName, bool toSpectate) {
    engine::WorldScope scope(*world_);
    JoinRoomPanelHandler* list = ListPanel();
    if (!list) return false;
    for (const auto& row : list->spawnedRoomItems())
        if (row && row->roomName() == roomName && (!toSpectate || (row->_spectate && row->_spectate->activeSelf())))
            return true;
    return false;
}

// Takes the first row with the name and stops there. When no row matches, step_ keeps its old
// value, so ListShows should have returned true first.
void MenuJourney::TapRoom(const std::string& roomName) {
    engine::WorldScope scope(*world_);
    JoinRoomPanelHandler* list = ListPanel();
    if (!list) return;
    for (const auto& row : list->spawnedRoomItems()) {
        if (!row || row->roomName() != roomName) continue;
        say_("room list: taps " + row->roomNameText->text() + " (" + row->currentPlayersText->text() + ", " +
             row->currentRommStatusText->text() + ")");
        Tap(row->joinButton->gameObject());
        step_ = Step::JoiningFromList;
        startSeen_ = false;
        return;
    }
}

// Being in a session wins over every other sign. Otherwise startSeen_ remembers that the flow was
// once starting: if the start is in progress in frame 10 and no longer in frame 50, with no
// session, the attempt has failed. The panel checks catch attempts that ended before the flow
// began to start.
MenuJourney::Outcome MenuJourney::Result() {
    engine::WorldScope scope(*world_);
    FusionRoomFlow* flow = FusionRoomFlow::Instance();
    if (InSession(flow)) return Outcome::InRoom;
    const bool starting = flow && flow->RoomStartInProgress();
    startSeen_ = startSeen_ || starting;
    if (startSeen_ && !starting) return Outcome::Failed;
    CreateRoomPanelHandler* panel = CreatePanel();
    if (step_ == Step::Creating && panel && !panel->isCreatingRoom() && !starting) return Outcome::Failed;
    if (step_ == Step::JoiningByCode && panel && !panel->isJoiningRoomByCode() && !starting) return Outcome::Failed;
    // A join from the list has no panel flag to consult, so it stays pending until a start has
    // been seen to end.
    return step_ == Step::None ? Outcome::Failed : Outcome::Pending;
}

void MenuJourney::Observe() {
    if (!world_) return;
    engine::WorldScope scope(*world_);
    // Called for its side effect: startSeen_ must catch the start even in frames when nobody asks
    // for the outcome.
    if (step_ != Step::None) Result();
    const std::string state = MenuState();
    if (state != menuState_ && !state.empty()) say_("menu shows " + state);
    // Stored even when empty, so the same state is said again after the menu has been away.
    menuState_ = state;
    if (AdsController* controller = AdsController::Instance()) {
        AdsMediation* ads = controller->adsMediation.Get();
        const bool showing = ads && ads->fullscreenAdShowing;
        if (showing != adShowing_) say_(showing ? "watches a full-screen ad" : "the ad is over");
        adShowing_ = showing;
    }
    JoinRoomPanelHandler* list = ListPanel();
    // A closed list leaves listStatus_ and rowsSeen_ as they were, so reopening it unchanged says
    // nothing new.
    if (!list || !list->gameObject()->activeInHierarchy()) return;
    std::string status;
    if (list->roomSearchStatusRoot && list->roomSearchStatusRoot->activeSelf())
        status = list->errorMessageHolder && list->errorMessageHolder->activeSelf()
                     ? "no rooms"
                     : (list->roomSearchStatusText ? list->roomSearchStatusText->text() : "");
    if (status != listStatus_ && !status.empty()) say_("room list: " + status);
    listStatus_ = status;
    const int rows = static_cast<int>(list->spawnedRoomItems().size());
    if (rows != rowsSeen_ && rows > 0) {
        std::string shown;
        for (const auto& row : list->spawnedRoomItems())
            if (row) shown += (shown.empty() ? "" : "; ") + row->roomNameText->text() + " " + row->currentPlayersText->text();
        say_("room list shows " + shown);
    }
    rowsSeen_ = rows;
}

}  // namespace hs
