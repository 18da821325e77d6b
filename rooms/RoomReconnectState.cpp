/*
 * Names the reconnect states and the closure signals. Neither switch has a default case, so a
 * compiler that checks enum switches can point out a new enumerator that was given no name.
 */
#include "rooms/RoomReconnectState.h"

namespace hs {

std::string ToString(RoomReconnectState state) {
    switch (state) {
        case RoomReconnectState::Connected: return "Connected";
        case RoomReconnectState::QuickReconnecting: return "QuickReconnecting";
        case RoomReconnectState::RebuildingRunner: return "RebuildingRunner";
        case RoomReconnectState::Rejoining: return "Rejoining";
        case RoomReconnectState::Failed: return "Failed";
    }
    // A value outside the enumeration is written as its number, so 9 gives "9" and not empty text.
    return std::to_string(static_cast<std::int32_t>(state));
}

std::string ToString(RoomClosureSignal signal) {
    switch (signal) {
        case RoomClosureSignal::CloudConnectionLost: return "CloudConnectionLost";
        case RoomClosureSignal::RunnerShutdown: return "RunnerShutdown";
        case RoomClosureSignal::ServerDisconnected: return "ServerDisconnected";
        case RoomClosureSignal::ConnectFailed: return "ConnectFailed";
        case RoomClosureSignal::HostPlayerLeft: return "HostPlayerLeft";
        case RoomClosureSignal::ApplicationResumed: return "ApplicationResumed";
        case RoomClosureSignal::ExplicitHostLeave: return "ExplicitHostLeave";
        case RoomClosureSignal::HostMigration: return "HostMigration";
    }
    // The same fallback as for the states: the text is never empty, even for an unknown signal.
    return std::to_string(static_cast<std::int32_t>(signal));
}

}  // namespace hs
