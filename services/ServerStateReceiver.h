#pragma once

#include "platform/engine/Behaviour.h"

namespace hs {

// The main menu's side of the remote configuration: it shows or hides the
// promotion by the switches and offers the update popup. The menu's
// component registers itself with Show::RegisterReceiver when it is created.
class ServerStateReceiver : public engine::Behaviour {
public:
    virtual void ApplyServerState() = 0;
    virtual void ShowUpdatePopup() = 0;
};

// The cross-promotion panel's side: it reads the promoted apps from the
// configuration again.
class CachedServerStateReceiver : public engine::Behaviour {
public:
    virtual void ApplyCachedServerState() = 0;
};

}  // namespace hs
