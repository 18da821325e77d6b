#pragma once

#include "platform/net/NetworkRunner.h"
#include "rooms/FusionRoomFlow.h"

namespace hs::testsupport {

// A phone in the main menu holds no room: it has no runner, or only the
// lobby runner the menu's splash builds, which is in no session.
inline bool HoldsNoRoom(FusionRoomFlow& flow) {
    net::NetworkRunner* runner = flow.Runner();
    return runner == nullptr || !runner->IsInSession();
}

}  // namespace hs::testsupport
