#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/tasks/Task.h"

namespace hs {

// Where the menus ask for the main menu's network readiness: the World's
// room flow facade. A facade is told apart by its object, so a replaced one
// is never mistaken for the one asked before.
class IMainMenuNetwork {
public:
    virtual ~IMainMenuNetwork() = default;
    // The live facade now (empty when there is none).
    virtual engine::Ref<engine::Behaviour> CurrentFacade() const = 0;
    virtual tasks::Task<bool> EnsureMainMenuNetworkReady(engine::Behaviour& facade) = 0;
};

// The room flow facade of the current World.
class FusionRoomFlowMainMenuNetwork final : public IMainMenuNetwork {
public:
    engine::Ref<engine::Behaviour> CurrentFacade() const override;
    tasks::Task<bool> EnsureMainMenuNetworkReady(engine::Behaviour& facade) override;

    static FusionRoomFlowMainMenuNetwork& Shared();
};

}  // namespace hs
