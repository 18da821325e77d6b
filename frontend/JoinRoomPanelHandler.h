#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frontend/RoomItemHandler.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/Ref.h"
#include "platform/net/SessionInfo.h"
#include "platform/ui/Label.h"
#include "rooms/FusionRoomFlow.h"

namespace hs {

// The main menu's public room list: one row per listed room, and while the
// list is still empty a status that changes with time (finding rooms, then
// looking in the region, then no rooms).
class JoinRoomPanelHandler : public engine::Behaviour {
public:
    static constexpr const char* FindingRoomsKey = "JoinRoomPanel_FindingRooms";
    static constexpr const char* LookingRegionKey = "JoinRoomPanel_LookingRegion";

    engine::Ref<FusionRoomFlow> fusionRoomFlow;
    // The row template: its root holds a RoomItemHandler.
    engine::ObjectTemplate roomItemPrefab;
    engine::Ref<engine::Transform> roomListContent;
    engine::Ref<engine::GameObject> roomSearchStatusRoot;
    engine::Ref<engine::GameObject> loadingMessageHolder;
    engine::Ref<engine::GameObject> errorMessageHolder;
    engine::Ref<ui::Label> roomSearchStatusText;
    float regionMessageAfterSeconds = 2;
    float noRoomsMessageAfterSeconds = 5;

    void RefreshRoomList();

    const std::vector<engine::Ref<RoomItemHandler>>& spawnedRoomItems() const { return spawnedRoomItems_; }
    // The key of the status text shown, if one is.
    const std::optional<std::string>& currentRoomSearchMessageKey() const { return currentRoomSearchMessageKey_; }
    int roomSearchVersion() const { return roomSearchVersion_; }
    bool currentSearchHasRooms() const { return currentSearchHasRooms_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    using Self = engine::Ref<JoinRoomPanelHandler>;

    void SubscribeTo(FusionRoomFlow* flow);
    void Unsubscribe();
    void OnPublicRoomListUpdated(const std::vector<net::SessionInfo>& sessions);
    void ClearRows();
    void StopStatusRoutine();
    void ShowStatus(const char* key);
    void ShowNoRooms();
    void HideStatus();
    void RefreshStatusText();
    bool SearchStillEmpty(int version) const;
    engine::Coroutine RoomSearchStatusRoutine(int version);

    std::vector<engine::Ref<RoomItemHandler>> spawnedRoomItems_;
    engine::CoroutineHandle roomSearchStatusCoroutine_;
    engine::Ref<FusionRoomFlow> subscribedRoomFlow_;
    engine::ListenerId roomListListener_;
    std::optional<std::string> currentRoomSearchMessageKey_;
    int roomSearchVersion_ = 0;
    bool currentSearchHasRooms_ = false;
    engine::ListenerId localeListener_;
    bool listeningToLocale_ = false;
};

}  // namespace hs
