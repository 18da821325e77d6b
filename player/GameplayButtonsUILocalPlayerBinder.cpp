/*
 * Keeps a gameplay panel bound to the room's local player, by polling as well as by event. While
 * no player is bound, Update runs Resubscribe, which follows the current room flow and picks up a
 * player who has already joined; the flow's event brings later ones. Both routes end in
 * HandleLocalPlayerJoined, which binds the camera rig, then the panel, then the drag panel.
 */
#include "player/GameplayButtonsUILocalPlayerBinder.h"

#include "player/GameplayButtonsUI.h"
#include "player/PlayerSpawner.h"
#include "player/camera/CameraDragPanel.h"
#include "player/camera/CameraDragPanelLocalPlayerBinder.h"
#include "player/camera/NetworkCameraInputProvider.h"
#include "rooms/FusionRoomFlow.h"

namespace hs {

void GameplayButtonsUILocalPlayerBinder::Update() {
    if (!boundPlayer) Resubscribe();
}

void GameplayButtonsUILocalPlayerBinder::Unsubscribe() {
    if (FusionRoomFlow* flow = subscribedRoomFlow.Get()) flow->onMyPlayerJoined.RemoveListener(joinedListener);
    subscribedRoomFlow = nullptr;
    joinedListener = {};
}

void GameplayButtonsUILocalPlayerBinder::Resubscribe() {
    if (!gameplayButtonsUI) gameplayButtonsUI = GetComponent<GameplayButtonsUI>();
    FusionRoomFlow* flow = FusionRoomFlow::Instance();
    // Subscribes only when the flow changes, since this runs on each poll and would otherwise pile
    // up listeners.
    if (flow != subscribedRoomFlow.Get()) {
        Unsubscribe();
        if (flow) {
            engine::Ref<GameplayButtonsUILocalPlayerBinder> self(this);
            joinedListener = flow->onMyPlayerJoined.AddListener([self](net::NetworkObject* player) {
                if (GameplayButtonsUILocalPlayerBinder* binder = self.Get()) binder->HandleLocalPlayerJoined(player);
            });
            subscribedRoomFlow = flow;
        }
    }
    // The join event may have fired before the subscription, so the flow is also asked directly.
    if (flow)
        if (net::NetworkObject* mine = flow->MyPlayer()) HandleLocalPlayerJoined(mine);
}

void GameplayButtonsUILocalPlayerBinder::HandleLocalPlayerJoined(net::NetworkObject* player) {
    GameplayButtonsUI* panel = gameplayButtonsUI.Get();
    // The same player can arrive by event and by poll; the second arrival stops here.
    if (!player || !panel || player == boundPlayer.Get()) return;
    NetworkCameraInputProvider::BindLocalCameraManager(player);
    // The panel has its own join listener and may have bound this player already, which a movement
    // handler reveals. A first binding is then left alone, while a replaced player forces a new
    // one.
    if (boundPlayer || !panel->MovementStateHandler()) {
        panel->DropPlayerBinding();
        panel->OnPlayerJoined(player);
    }
    boundPlayer = player;
    boundPlayerSpawner = player->gameObject()->GetComponent<PlayerSpawner>();
    BindDragPanel(player);
}

void GameplayButtonsUILocalPlayerBinder::BindDragPanel(net::NetworkObject* player) {
    CameraDragPanel* drag = gameplayButtonsUI ? gameplayButtonsUI->cameraDragPanel.Get() : nullptr;
    if (!drag) return;
    auto* binder = drag->GetComponent<CameraDragPanelLocalPlayerBinder>();
    if (!binder) binder = drag->gameObject()->AddComponent<CameraDragPanelLocalPlayerBinder>();
    binder->Bind(player);
}

}  // namespace hs
