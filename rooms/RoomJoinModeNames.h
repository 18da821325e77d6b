#pragma once

#include <string>

#include "rooms/ReconnectTokenCodec.h"

namespace hs {

// "Player", "Spectator": how a join mode reads in request keys and logs. A
// value outside the enumeration gives "", which formatting prints as the
// number.
std::string ToString(RoomJoinMode mode);

}  // namespace hs
