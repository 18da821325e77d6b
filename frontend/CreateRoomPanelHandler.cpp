/*
 * Drives two guarded flows, creating a room and joining one by code. Each checks its input, raises
 * a busy flag, shows an ad and then runs a detached coroutine that waits for the room flow. The
 * coroutines and ad callbacks hold a reference to the panel and test it after waiting, because the
 * panel can be destroyed meanwhile. The earned creation reward lives in the player preferences
 * rather than in the panel, so it survives both a failed creation and the loss of the panel.
 */
#include "frontend/CreateRoomPanelHandler.h"

#include <algorithm>
#include <utility>

#include "foundation/AudioManager.h"
#include "foundation/DisplayNameInputValidator.h"
#include "foundation/GameText.h"
#include "foundation/ToastManager.h"
#include "frontend/RoomFlowLookup.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/tasks/FireAndForget.h"
#include "rooms/FusionSessionStart.h"
#include "services/AdsController.h"

namespace hs {

bool CreateRoomPanelHandler::HasPendingReward() {
    return engine::World::Current().playerPrefs().GetInt(PendingRoomCreationRewardKey, 0) == 1;
}

void CreateRoomPanelHandler::Awake() { ConfigureInputFields(); }

void CreateRoomPanelHandler::OnEnable() {
    ConfigureInputFields();
    // The flag allows one locale listener at a time; a second registration would overwrite the
    // stored id, and the first could no longer be removed.
    if (!listeningToLocale_) {
        Self self(this);
        localeListener_ = RoomFlowLookup::OnLocaleChanged(world(), [self] {
            if (self) self->RefreshSuggestedRoomName();
        });
        listeningToLocale_ = true;
    }
    // The listener is absent while the panel is disabled, so a language change made then is caught
    // up here.
    RefreshSuggestedRoomName();
}

void CreateRoomPanelHandler::OnDisable() {
    if (!listeningToLocale_) return;
    RoomFlowLookup::StopLocaleChanged(world(), localeListener_);
    listeningToLocale_ = false;
}

void CreateRoomPanelHandler::Start() {
    ResolveFacade();
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. With a minimum of 2 and a limit of 1, the bounds become 2 and 2 and the count is
    // 2.
    currentMaxPlayers = std::clamp(currentMaxPlayers, minPlayers, std::max(minPlayers, maxPlayersLimit));
    RefreshPlayerCountControls();
    RefreshSuggestedRoomName();
}

void CreateRoomPanelHandler::ConfigureInputFields() {
    DisplayNameInputValidator::ConfigureInputField(roomNameInput.Get(), RoomNameCharacterLimit);
    DisplayNameInputValidator::ConfigureInputField(defaultUserNameAsRoom.Get(), RoomNameCharacterLimit);
}

FusionRoomFlow* CreateRoomPanelHandler::ResolveFacade() { return RoomFlowLookup::Resolve(fusionRoomFlow); }

void CreateRoomPanelHandler::RefreshSuggestedRoomName() {
    ui::InputField* suggested = defaultUserNameAsRoom.Get();
    if (!suggested) return;
    suggested->SetText(GameText::Get("CreateRoom_DefaultRoomName", world().playerPrefs().GetString("UserName", "")));
}

void CreateRoomPanelHandler::IncreaseMaxPlayers() {
    // At the default limit, 16 + 1 is clamped back to 16, so an extra press changes nothing even
    // if the button still reacts.
    currentMaxPlayers = std::clamp(currentMaxPlayers + 1, minPlayers, std::max(minPlayers, maxPlayersLimit));
    RefreshPlayerCountControls();
}

void CreateRoomPanelHandler::DecreaseMaxPlayers() {
    currentMaxPlayers = std::clamp(currentMaxPlayers - 1, minPlayers, std::max(minPlayers, maxPlayersLimit));
    RefreshPlayerCountControls();
}

// Has to follow each change of currentMaxPlayers, since the label and both buttons are derived
// from it. With the range 2 to 16, a count of 2 turns off and dims only the decrease button, and
// 16 only the increase button.
void CreateRoomPanelHandler::RefreshPlayerCountControls() {
    if (ui::Label* label = currentRoomMaxPlayersText.Get()) label->SetText(std::to_string(currentMaxPlayers));
    const bool canIncrease = currentMaxPlayers < maxPlayersLimit;
    const bool canDecrease = currentMaxPlayers > minPlayers;
    if (ui::Button* button = increaseMaxPlayersButton.Get()) button->SetInteractable(canIncrease);
    if (ui::Button* button = decreaseMaxPlayersButton.Get()) button->SetInteractable(canDecrease);
    if (ui::CanvasGroup* group = increaseMaxPlayersCanvasGroup.Get()) group->SetAlpha(canIncrease ? 1 : canvaGroupAlpha);
    if (ui::CanvasGroup* group = decreaseMaxPlayersCanvasGroup.Get()) group->SetAlpha(canDecrease ? 1 : canvaGroupAlpha);
}

void CreateRoomPanelHandler::ShowFailure(std::string_view key) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayUISound(AudioManager::UISounds::Failure);
    if (ToastManager* toasts = ToastManager::Instance()) toasts->ShowToastError(GameText::Get(key));
}

void CreateRoomPanelHandler::Btn_CreateRoomFromUI() {
    if (isCreatingRoom_) return;
    if (!ResolveFacade()) {
        Log::Error("FusionRoomFlow is missing.");
        ShowFailure("CreateRoom_Error_UnableToCreate");
        return;
    }
    // Trimming comes before the checks, so a name made only of spaces counts as empty, as does an
    // unset input field.
    const std::string roomName = roomNameInput ? Text::Trim(roomNameInput->text()) : std::string();
    if (roomName.empty()) {
        Log::Info("Please enter a room name.");
        ShowFailure("CreateRoom_Error_EnterRoomName");
        return;
    }
    if (!DisplayNameInputValidator::IsValid(std::string_view(roomName))) {
        Log::Info("Room name contains special characters.");
        ShowFailure("CreateRoom_Error_InvalidRoomName");
        return;
    }
    // Shows the player the trimmed name that is really used.
    if (roomNameInput) roomNameInput->SetText(roomName);
    // Raised only once the name is accepted, so a rejected one can be corrected and sent again at
    // once. It is lowered by closedWithoutReward or at the end of CreateRoomRoutine.
    isCreatingRoom_ = true;

    // A reward saved by an earlier attempt skips the ad. It is not removed here but after the room
    // exists, so another failure does not cost it.
    if (HasPendingReward()) {
        CreateRoomNow(roomName);
        return;
    }
    Self self(this);
    auto closedWithoutReward = [self] {
        if (!self) return;
        self->ShowFailure("CreateRoom_Error_WatchFullAd");
        self->isCreatingRoom_ = false;
    };
    AdsController* ads = AdsController::Instance();
    if (!ads) {
        Log::Error("AdsController is missing.");
        // Calling the same callback gives a missing ad service the same outcome as an unfinished
        // ad: a message, and the busy flag lowered.
        closedWithoutReward();
        return;
    }
    // The ad may end after this panel is gone (its reward comes a moment
    // after it closes): every callback checks that the panel still lives.
    ads->ShowRewardedInterstitialAd([self, roomName] { OnRoomCreationRewardGranted(self, roomName); },
                                    closedWithoutReward);
}

// Static, because it must be able to store the reward when there is no panel left to call it on.
void CreateRoomPanelHandler::OnRoomCreationRewardGranted(Self self, std::string roomName) {
    // The watched ad is the player's even when the panel went away meanwhile:
    // the next creation uses it.
    engine::PlayerPrefs& prefs = engine::World::Current().playerPrefs();
    // Stored and saved before the creation starts, so the reward is kept if that attempt fails or
    // the app ends during it.
    prefs.SetInt(PendingRoomCreationRewardKey, 1);
    prefs.Save();
    if (self) self->CreateRoomNow(roomName);
}

// The player count and privacy are read now and passed by value; changes to the controls while the
// room is being created do not affect it.
void CreateRoomPanelHandler::CreateRoomNow(const std::string& roomName) {
    tasks::FireAndForget(
        CreateRoomRoutine(Self(this), fusionRoomFlow, roomName, currentMaxPlayers, isRoomPublic), "Create room");
}

tasks::Task<void> CreateRoomPanelHandler::CreateRoomRoutine(Self self, engine::Ref<FusionRoomFlow> flow,
                                                            std::string roomName, int maxPlayers, bool isPublic) {
    // Stays empty on failure, including an unset flow, so success is tested by presence and not by
    // the text.
    std::optional<std::string> code;
    try {
        if (flow) code = co_await flow->CreateRoom(std::move(roomName), maxPlayers, isPublic);
    } catch (...) {
        // Swallowing the exception lets the routine go on to its end, where the busy flag is
        // lowered; otherwise the panel would refuse further creations.
        Log::Exception(std::current_exception(), "Creating the room failed");
        code.reset();
    }
    // Taken from the current world, not through self, which may be gone by now.
    engine::PlayerPrefs& prefs = engine::World::Current().playerPrefs();
    if (code) {
        // The room exists ("" is a public one): the reward is spent.
        if (prefs.HasKey(PendingRoomCreationRewardKey)) {
            prefs.DeleteKey(PendingRoomCreationRewardKey);
            prefs.Save();
        }
    }
    // Comes after the reward is spent, so closing the panel during a successful creation does not
    // leave the reward to be used twice.
    if (!self) co_return;
    if (!code) {
        // The reward is still stored after a failure, and that decides whether the message
        // mentions a saved credit.
        self->ShowFailure(HasPendingReward() ? "CreateRoom_Error_CreationFailedCreditSaved"
                                             : "CreateRoom_Error_CreationFailedTryAgain");
    }
    self->isCreatingRoom_ = false;
}

void CreateRoomPanelHandler::JoinRoomByCode() {
    if (isJoiningRoomByCode_) return;
    if (!ResolveFacade()) {
        Log::Error("FusionRoomFlow is missing.");
        ShowFailure("JoinRoomCode_Error_UnableToJoin");
        return;
    }
    std::string code = roomCodeInput ? FusionSessionStart::NormalizeRoomCode(roomCodeInput->text()) : std::string();
    if (code.empty()) {
        ShowFailure("JoinRoomCode_Error_EnterRoomCode");
        return;
    }
    isJoiningRoomByCode_ = true;
    // The button stays off through the ad and the join attempt; a failure turns it on again.
    if (UI_Button* button = joinRoomByCodeButton.Get()) button->SetInteractable(false);

    Self self(this);
    auto proceed = [self, code] {
        if (self) tasks::FireAndForget(JoinRoomByCodeRoutine(self, code), "Join room by code");
    };
    // Unlike creating, joining does not depend on the ad: without an ad service it goes ahead
    // directly.
    if (AdsController* ads = AdsController::Instance()) {
        ads->ShowInterstitialAd(proceed);
    } else {
        proceed();
    }
}

tasks::Task<void> CreateRoomPanelHandler::JoinRoomByCodeRoutine(Self self, std::string code) {
    // Copied out before the wait, so the flow can be used afterwards without reading it through a
    // panel that may be gone.
    engine::Ref<FusionRoomFlow> flow = self->fusionRoomFlow;
    if (!flow) {
        self->isJoiningRoomByCode_ = false;
        if (UI_Button* button = self->joinRoomByCodeButton.Get()) button->SetInteractable(true);
        co_return;
    }
    bool joined = false;
    try {
        joined = co_await flow->JoinRoomByCode(std::move(code));
    } catch (...) {
        Log::Exception(std::current_exception(), "Joining the room by code failed");
    }
    if (!self) co_return;
    // Success leaves the joining flag raised and the button off, so this panel starts no second
    // join.
    if (joined) {
        Log::Info("Joined private room successfully.");
        if (AudioManager* audio = AudioManager::Instance()) audio->PlayUISound(AudioManager::UISounds::Success);
        co_return;
    }
    self->FailJoin(flow.Get());
}

// Undoes what JoinRoomByCode set up, so the player can try again. The flow may have gone during
// the wait; then there is no loading screen to hide and a general not-found text replaces its
// failure message.
void CreateRoomPanelHandler::FailJoin(FusionRoomFlow* flow) {
    isJoiningRoomByCode_ = false;
    if (flow) flow->HideLoading(0);
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayUISound(AudioManager::UISounds::Failure);
    if (ToastManager* toasts = ToastManager::Instance()) {
        toasts->ShowToastError(flow ? flow->GetLastRoomStartFailureMessage(RoomJoinMode::Player)
                                    : GameText::Get("JoinRoomCode_Error_NotFound"));
    }
    if (UI_Button* button = joinRoomByCodeButton.Get()) button->SetInteractable(true);
    if (media::Animator* animator = joinInputAnimation.Get()) animator->Play(JoinErrorAnimatorState, 0, 0);
}

}  // namespace hs
