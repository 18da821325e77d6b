/*
 * Fills a room row from listed data, scrolls a name that is too wide, and carries a tap through to
 * a join. Setup stores the data and connects the listeners; JoinRoom checks that data, then hands
 * a PendingJoin to ContinueJoin and JoinRoutine. Those two are static and work from copies,
 * because the row can be destroyed while an ad or the network is busy. The pending flag spans that
 * whole path and keeps the button off.
 */
#include "frontend/RoomItemHandler.h"

#include <algorithm>
#include <utility>

#include "foundation/AudioManager.h"
#include "foundation/GameText.h"
#include "foundation/ToastManager.h"
#include "foundation/VibrationsManager.h"
#include "frontend/RoomFlowLookup.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/Time.h"
#include "platform/tasks/FireAndForget.h"
#include "services/AdsController.h"

namespace hs {

namespace {

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.Get()) o->SetActive(active);
}

void PlaySound(AudioManager::UISounds sound) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayUISound(sound);
}

void PlayHaptic(HapticPreset preset) {
    if (VibrationsManager* haptics = VibrationsManager::Instance()) haptics->Play(preset);
}

}  // namespace

// Turns a plain yes or no into an entry. A yes for a game in progress means spectating, and for
// any other state playing; a no becomes UnsupportedGameState, which JoinRoom answers with its
// default "Room_Error_UnableToJoin" text.
void RoomItemHandler::Setup(const std::string& name, int players, int max, GameState state, bool canEnter) {
    RoomEntryAvailability entry;
    if (canEnter) {
        entry = state == GameState::GameInProgress ? RoomEntryAvailability::Spectator() : RoomEntryAvailability::Player();
    } else {
        entry = {RoomEntryAvailabilityReason::UnsupportedGameState, RoomJoinMode::Player};
    }
    Setup(name, players, max, state, entry);
}

// May be called again on the same row: the data is replaced, while the two flags keep the locale
// and click listeners from being added twice. A pending join is left as it is, so an update does
// not turn the button back on.
void RoomItemHandler::Setup(const std::string& name, int players, int max, GameState state,
                            RoomEntryAvailability entry) {
    roomName_ = name;
    currentPlayers_ = players;
    maxPlayers_ = max;
    gameState_ = state;
    availability_ = entry;
    canJoin_ = entry.CanEnter();
    hasSetup_ = true;

    if (ui::Label* label = roomNameText.Get()) {
        label->SetRichText(false);
        label->SetWordWrapping(false);
        label->SetOverflow(ui::TextOverflow::Masking);
        // A listed name is whatever another phone chose: it is shown as
        // plain text, and nothing invisible in it can hide or reorder what
        // is seen. The join still asks for the session by its own name.
        label->SetText(Text::RemoveInvisibleControls(roomName_));
        ResetNameMargins();
    }
    // Comes after the new text is set, since the marquee measures the label to decide whether to
    // scroll.
    RestartMarquee();
    if (ui::Label* label = currentPlayersText.Get())
        label->SetText(std::to_string(players) + "/" + std::to_string(max));
    RefreshStatusText();
    if (!listeningToLocale_) {
        Self self(this);
        localeListener_ = RoomFlowLookup::OnLocaleChanged(world(), [self] {
            if (self && self->hasSetup_) self->RefreshStatusText();
        });
        listeningToLocale_ = true;
    }

    // The flag is set only once a button is found, so a row without one tries again at the next
    // Setup.
    if (ui::Button* button = joinButton.Get(); button && !clickAdded_) {
        Self self(this);
        clickListener_ = button->onClick.AddListener([self] {
            if (self) self->JoinRoom();
        });
        clickAdded_ = true;
    }
    RefreshButton();
    // In states other than these two neither object is shown, even if the entry allows joining.
    SetActive(_join, canJoin_ && state == GameState::Lobby);
    SetActive(_spectate, canJoin_ && state == GameState::GameInProgress);
}

void RoomItemHandler::RefreshStatusText() {
    if (ui::Label* label = currentRommStatusText.Get()) label->SetText(GameText::RoomStatus(gameState_));
}

void RoomItemHandler::RefreshButton() {
    if (ui::Button* button = joinButton.Get()) button->SetInteractable(canJoin_ && !isJoinPending_);
}

// Setup on an inactive row starts no marquee, because RestartMarquee returns early; it starts here
// instead.
void RoomItemHandler::OnEnable() {
    if (hasSetup_) RestartMarquee();
}

// The routine may stop in the middle of a scroll, so the margins are put back to keep the name
// from reappearing shifted.
void RoomItemHandler::OnDisable() {
    StopMarquee();
    ResetNameMargins();
}

void RoomItemHandler::OnDestroy() {
    if (listeningToLocale_) RoomFlowLookup::StopLocaleChanged(world(), localeListener_);
    listeningToLocale_ = false;
    if (ui::Button* button = joinButton.Get(); button && clickAdded_) button->onClick.RemoveListener(clickListener_);
}

// --- Marquee.

void RoomItemHandler::ResetNameMargins() {
    ui::Label* label = roomNameText.Get();
    if (!label) return;
    // The default is read once, before the marquee first moves the margins; reading it later could
    // take a shifted position for the default.
    if (!hasRoomNameDefaultMargin_) {
        roomNameDefaultMargin_ = label->margin();
        hasRoomNameDefaultMargin_ = true;
    }
    label->SetMargin(roomNameDefaultMargin_);
    marqueeOffset_ = 0;
}

void RoomItemHandler::StopMarquee() {
    if (roomNameMarqueeRoutine_.IsRunning()) StopCoroutine(roomNameMarqueeRoutine_);
    roomNameMarqueeRoutine_ = {};
}

void RoomItemHandler::RestartMarquee() {
    StopMarquee();
    if (!isActiveAndEnabled() || !roomNameText || roomName_.empty()) return;
    roomNameMarqueeRoutine_ = StartCoroutine(RoomNameMarquee());
}

// Scrolls by shifting both margins equally, so the text area moves left without changing width.
// With a label 200 wide, a name 260 wide and a gap of 40, the distance is 260 - 200 + 40 = 100,
// which takes 2.5 seconds at speed 40. A name that fits ends the routine at once.
engine::Coroutine RoomItemHandler::RoomNameMarquee() {
    co_await engine::WaitForNextFrame();
    // Widths are measured with the default margins, not with a leftover shift.
    ResetNameMargins();
    ui::Label* label = roomNameText.Get();
    if (!label) co_return;
    const float width = label->RectWidth();
    const float preferred = label->PreferredWidth();
    if (width >= preferred) co_return;
    const float distance = preferred - width + roomNameScrollGap;
    for (;;) {
        co_await engine::WaitForSeconds(roomNameStartDelay);
        float offset = 0;
        while (offset < distance) {
            offset = std::min(distance, offset + roomNameScrollSpeed * engine::Time::deltaTime());
            // The label is looked up again after each wait, since it may be destroyed in between.
            if (ui::Label* shown = roomNameText.Get()) {
                ui::TextMargins margins = roomNameDefaultMargin_;
                margins.left -= offset;
                margins.right += offset;
                shown->SetMargin(margins);
            }
            marqueeOffset_ = offset;
            // The step that reaches the full distance skips this wait and goes straight to the end
            // delay.
            if (offset < distance) co_await engine::WaitForNextFrame();
        }
        co_await engine::WaitForSeconds(roomNameEndDelay);
        ResetNameMargins();
    }
}

// --- Joining.

void RoomItemHandler::ShowRefusal(const std::string& text) {
    PlaySound(AudioManager::UISounds::Failure);
    if (ToastManager* toasts = ToastManager::Instance()) toasts->ShowToastError(text);
}

// Refuses with a toast or starts the join, in this order: already pending, entry denied, lobby
// full, state not joinable. The checks use the data of the last Setup, not a fresh query.
void RoomItemHandler::JoinRoom() {
    if (isJoinPending_) return;
    if (!canJoin_) {
        switch (availability_.Reason) {
            case RoomEntryAvailabilityReason::RoomClosed:
                ShowRefusal(GameText::RoomUnavailableMessage(gameState_));
                break;
            case RoomEntryAvailabilityReason::GameEnded:
                ShowRefusal(GameText::Get("Room_Error_GameEnded"));
                break;
            case RoomEntryAvailabilityReason::GameplaySlotsFull:
            case RoomEntryAvailabilityReason::SpectatorSlotsFull:
                ShowRefusal(GameText::Get("Room_Error_Full"));
                break;
            case RoomEntryAvailabilityReason::SpectatorsDisabled:
                ShowRefusal(GameText::Get("Room_Error_UnableToSpectate"));
                break;
            default:
                ShowRefusal(GameText::Get("Room_Error_UnableToJoin"));
                break;
        }
        return;
    }
    // Applies even when the entry allows joining: a lobby listed as 4/4 is refused here. A game in
    // progress is not held to this count, as its entry may be for a spectator.
    if (gameState_ == GameState::Lobby && currentPlayers_ >= maxPlayers_) {
        ShowRefusal(GameText::Get("Room_Error_Full"));
        return;
    }
    if (gameState_ != GameState::Lobby && gameState_ != GameState::GameInProgress) {
        ShowRefusal(GameText::RoomUnavailableMessage(gameState_));
        return;
    }
    // Set before the ad is shown, so a second tap during it does nothing.
    isJoinPending_ = true;
    RefreshButton();
    PendingJoin join{Self(this), roomList,
                     availability_.Reason == RoomEntryAvailabilityReason::AvailableAsSpectator, roomName_};
    auto proceed = [join] {
        // Checked when the ad hands control back: if both the row and its list are gone by then,
        // the join is dropped silently.
        if (join.Wanted()) ContinueJoin(join);
    };
    if (AdsController* ads = AdsController::Instance()) {
        ads->ShowInterstitialAd(proceed);
    } else {
        proceed();
    }
}

void RoomItemHandler::ContinueJoin(PendingJoin join) {
    engine::Ref<FusionRoomFlow> flow;
    // The local reference starts empty, so this finds the current facade or searches the scenes.
    if (!RoomFlowLookup::Resolve(flow)) {
        Log::Error("FusionRoomFlow is missing.");
        if (RoomItemHandler* row = join.row.Get()) {
            row->isJoinPending_ = false;
            row->RefreshButton();
        }
        return;
    }
    tasks::FireAndForget(JoinRoutine(std::move(join), flow), "Join listed room");
}

// The parameters are taken by value so that they live in the coroutine across its waits;
// references could dangle by then.
tasks::Task<void> RoomItemHandler::JoinRoutine(PendingJoin join, engine::Ref<FusionRoomFlow> flow) {
    bool joined = false;
    try {
        if (join.asSpectator) {
            joined = co_await flow->JoinPublicRoomByNameAsSpectator(join.name);
        } else {
            joined = co_await flow->JoinPublicRoomByName(join.name);
        }
    } catch (...) {
        // An exception leaves joined false and so takes the same path as a refused join.
        Log::Exception(std::current_exception(), "Joining the listed room failed");
    }
    if (joined) {
        PlaySound(AudioManager::UISounds::Success);
        PlayHaptic(HapticPreset::Success);
        co_return;
    }
    // Success is signalled regardless, but a failure stays silent once neither the row nor the
    // list is left to show it.
    if (!join.Wanted()) co_return;
    const RoomJoinMode mode = join.asSpectator ? RoomJoinMode::Spectator : RoomJoinMode::Player;
    // The facade may have been destroyed during the wait, in which case a general message stands
    // in for its own.
    ShowRefusal(flow ? flow->GetLastRoomStartFailureMessage(mode) : GameText::Get("Room_Error_FailedToJoin"));
    PlayHaptic(HapticPreset::Failure);
    // Only a surviving row needs its button back; a replacement row has its own pending flag,
    // which starts false.
    if (RoomItemHandler* row = join.row.Get()) {
        row->isJoinPending_ = false;
        row->RefreshButton();
    }
}

}  // namespace hs
