#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/net/NetworkObject.h"

namespace hs {

class FusionRoomFlow;
class GameplayButtonsUI;
class PlayerSpawner;

// Keeps its gameplay panel bound to the current local player object, also
// when a reconnect replaces it, and the drag panel on that player's rig.
class GameplayButtonsUILocalPlayerBinder final : public engine::Behaviour {
public:
    static constexpr int kExecutionOrder = 1000;
    static constexpr bool kDisallowMultiple = true;

    engine::Ref<GameplayButtonsUI> gameplayButtonsUI;

    void HandleLocalPlayerJoined(net::NetworkObject* player);
    net::NetworkObject* BoundPlayer() const { return boundPlayer.Get(); }

protected:
    void OnEnable() override { Resubscribe(); }
    void Start() override { Resubscribe(); }
    void Update() override;
    void OnDisable() override { Unsubscribe(); }
    void OnDestroy() override { Unsubscribe(); }

private:
    void Resubscribe();
    void Unsubscribe();
    void BindDragPanel(net::NetworkObject* player);

    engine::Ref<FusionRoomFlow> subscribedRoomFlow;
    engine::ListenerId joinedListener;
    engine::Ref<net::NetworkObject> boundPlayer;
    engine::Ref<PlayerSpawner> boundPlayerSpawner;
};

}  // namespace hs
