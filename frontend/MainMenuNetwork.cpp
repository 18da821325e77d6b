/*
 * Passes the menus' network questions on to FusionRoomFlow, asking the very facade the caller
 * holds rather than looking up the current one again.
 */
#include "frontend/MainMenuNetwork.h"

#include "platform/core/Exception.h"
#include "rooms/FusionRoomFlow.h"

namespace hs {

engine::Ref<engine::Behaviour> FusionRoomFlowMainMenuNetwork::CurrentFacade() const {
    return engine::Ref<engine::Behaviour>(FusionRoomFlow::Instance());
}

tasks::Task<bool> FusionRoomFlowMainMenuNetwork::EnsureMainMenuNetworkReady(engine::Behaviour& facade) {
    auto* flow = dynamic_cast<FusionRoomFlow*>(&facade);
    // This is not a coroutine, so the throw reaches the caller directly instead of failing the
    // returned task.
    if (flow == nullptr) throw InvalidOperationException("The facade asked is not a room flow.");
    return flow->EnsureMainMenuNetworkReady();
}

FusionRoomFlowMainMenuNetwork& FusionRoomFlowMainMenuNetwork::Shared() {
    static FusionRoomFlowMainMenuNetwork network;  // stateless: one serves every World
    return network;
}

}  // namespace hs
