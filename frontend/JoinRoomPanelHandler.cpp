/*
 * Shows the public rooms that the room flow reports and fills the wait with timed status messages.
 * A refresh clears the rows, starts a new numbered search with its status coroutine and asks the
 * flow for rooms; the answer comes back through a listener that rebuilds the rows. The first row
 * ends the status, while an empty answer lets it run on. The search number and the row list
 * together tell a waking coroutine whether its message still applies.
 */
#include "frontend/JoinRoomPanelHandler.h"

#include <algorithm>

#include "foundation/GameText.h"
#include "frontend/RoomFlowLookup.h"
#include "platform/core/Log.h"
#include "platform/engine/World.h"

namespace hs {

namespace {

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.Get()) o->SetActive(active);
}

}  // namespace

void JoinRoomPanelHandler::Awake() { RoomFlowLookup::Resolve(fusionRoomFlow); }

void JoinRoomPanelHandler::OnEnable() {
    if (!listeningToLocale_) {
        Self self(this);
        localeListener_ = RoomFlowLookup::OnLocaleChanged(world(), [self] {
            if (self) self->RefreshStatusText();
        });
        listeningToLocale_ = true;
    }
    // Subscribes before the refresh so that its answer finds a listener.
    SubscribeTo(RoomFlowLookup::Resolve(fusionRoomFlow));
    RefreshRoomList();
}

void JoinRoomPanelHandler::OnDisable() {
    if (listeningToLocale_) RoomFlowLookup::StopLocaleChanged(world(), localeListener_);
    listeningToLocale_ = false;
    Unsubscribe();
    StopStatusRoutine();
}

void JoinRoomPanelHandler::OnDestroy() { Unsubscribe(); }

void JoinRoomPanelHandler::SubscribeTo(FusionRoomFlow* flow) {
    // Makes repeated calls cheap: both OnEnable and RefreshRoomList come here, and the same flow
    // is not subscribed twice. A null flow passes on and drops the old subscription.
    if (flow && subscribedRoomFlow_.Get() == flow) return;
    Unsubscribe();
    if (!flow) return;
    Self self(this);
    roomListListener_ = flow->OnPublicRoomListUpdated.AddListener([self](std::vector<net::SessionInfo> sessions) {
        if (self) self->OnPublicRoomListUpdated(sessions);
    });
    // Remembered apart from fusionRoomFlow, because the listener id belongs to this flow and must
    // be removed from it even if the other reference changes.
    subscribedRoomFlow_ = flow;
}

void JoinRoomPanelHandler::Unsubscribe() {
    if (FusionRoomFlow* flow = subscribedRoomFlow_.Get()) flow->OnPublicRoomListUpdated.RemoveListener(roomListListener_);
    subscribedRoomFlow_.Reset();
}

void JoinRoomPanelHandler::RefreshRoomList() {
    FusionRoomFlow* flow = RoomFlowLookup::Resolve(fusionRoomFlow);
    SubscribeTo(flow);
    // Outdates a status coroutine of an earlier search: it compares its own number with this one
    // after each wait.
    ++roomSearchVersion_;
    currentSearchHasRooms_ = false;
    ClearRows();
    StopStatusRoutine();
    ShowStatus(FindingRoomsKey);
    // The refresh is public and may be called while the panel is disabled, when the coroutine is
    // not started.
    if (isActiveAndEnabled()) roomSearchStatusCoroutine_ = StartCoroutine(RoomSearchStatusRoutine(roomSearchVersion_));
    if (!flow) {
        Log::Warning("FusionRoomFlow is not ready yet.");
        StopStatusRoutine();
        ShowNoRooms();
        return;
    }
    // Asked last, after the listener, the cleared rows and the status are in place, so even an
    // immediate answer is not wiped by this setup.
    flow->RefreshPublicRooms();
}

bool JoinRoomPanelHandler::SearchStillEmpty(int version) const {
    return isActiveAndEnabled() && version == roomSearchVersion_ && spawnedRoomItems_.empty();
}

engine::Coroutine JoinRoomPanelHandler::RoomSearchStatusRoutine(int version) {
    co_await engine::WaitForSecondsRealtime(regionMessageAfterSeconds);
    if (!SearchStillEmpty(version)) co_return;
    ShowStatus(LookingRegionKey);
    // The two settings count from the start of the search, so only the difference is waited: 5 - 2
    // = 3 more seconds by default. If the second is the shorter, as with 1 and 2, the max gives 0
    // instead of a negative wait.
    co_await engine::WaitForSecondsRealtime(std::max(0.0f, noRoomsMessageAfterSeconds - regionMessageAfterSeconds));
    if (!SearchStillEmpty(version)) co_return;
    ShowNoRooms();
    roomSearchStatusCoroutine_ = {};
}

void JoinRoomPanelHandler::OnPublicRoomListUpdated(const std::vector<net::SessionInfo>& sessions) {
    // Each update carries the whole list, so the old rows are replaced rather than merged.
    ClearRows();
    if (!roomItemPrefab || !roomListContent) {
        Log::Error("Room item prefab or room list content is missing.");
    } else {
        for (const net::SessionInfo& session : sessions) {
            engine::GameObject* row = world().Instantiate(roomItemPrefab, roomListContent.Get());
            RoomItemHandler* item = row ? row->GetComponent<RoomItemHandler>() : nullptr;
            if (!item) continue;
            item->roomList = engine::Ref<engine::Behaviour>(this);
            item->Setup(session.Name(), FusionRoomFlow::GetSessionGameplayPlayerCount(&session),
                        FusionRoomFlow::GetSessionGameplayMaxPlayers(&session),
                        FusionRoomFlow::GetSessionGameState(&session), FusionRoomFlow::GetSessionAvailability(&session));
            spawnedRoomItems_.emplace_back(item);
        }
    }
    // An empty list is not taken as the final answer: the running status goes on to its later
    // messages, and rooms may still arrive in another update.
    if (spawnedRoomItems_.empty()) return;
    currentSearchHasRooms_ = true;
    StopStatusRoutine();
    HideStatus();
}

void JoinRoomPanelHandler::ClearRows() {
    // A row may already have been destroyed elsewhere; its reference then gives null and is
    // skipped.
    for (const engine::Ref<RoomItemHandler>& item : spawnedRoomItems_)
        if (RoomItemHandler* row = item.Get()) engine::Destroy(row->gameObject());
    spawnedRoomItems_.clear();
}

void JoinRoomPanelHandler::StopStatusRoutine() {
    if (roomSearchStatusCoroutine_.IsRunning()) StopCoroutine(roomSearchStatusCoroutine_);
    roomSearchStatusCoroutine_ = {};
}

void JoinRoomPanelHandler::ShowStatus(const char* key) {
    // Keeps the key and not the translated text, so RefreshStatusText can translate it again when
    // the language changes.
    currentRoomSearchMessageKey_ = key;
    SetActive(roomSearchStatusRoot, true);
    SetActive(loadingMessageHolder, true);
    SetActive(errorMessageHolder, false);
    if (ui::Label* label = roomSearchStatusText.Get()) {
        label->gameObject()->SetActive(true);
        label->SetText(GameText::Get(key));
    }
}

void JoinRoomPanelHandler::ShowNoRooms() {
    // No status text is shown in this state, so clearing the key stops a language change from
    // rewriting the hidden label.
    currentRoomSearchMessageKey_.reset();
    SetActive(roomSearchStatusRoot, true);
    SetActive(loadingMessageHolder, false);
    SetActive(errorMessageHolder, true);
    if (ui::Label* label = roomSearchStatusText.Get()) label->gameObject()->SetActive(false);
}

void JoinRoomPanelHandler::HideStatus() {
    currentRoomSearchMessageKey_.reset();
    SetActive(roomSearchStatusRoot, false);
}

void JoinRoomPanelHandler::RefreshStatusText() {
    ui::Label* label = roomSearchStatusText.Get();
    if (!label || !currentRoomSearchMessageKey_ || !label->gameObject()->activeInHierarchy()) return;
    label->SetText(GameText::Get(*currentRoomSearchMessageKey_));
}

}  // namespace hs
