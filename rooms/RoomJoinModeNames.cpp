/*
 * Names a join mode, giving empty text for a value outside the enumeration.
 */
#include "rooms/RoomJoinModeNames.h"

namespace hs {

std::string ToString(RoomJoinMode mode) {
    switch (mode) {
        case RoomJoinMode::Player: return "Player";
        case RoomJoinMode::Spectator: return "Spectator";
    }
    return {};
}

}  // namespace hs
