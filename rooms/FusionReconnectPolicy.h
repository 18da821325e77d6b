#pragma once

#include <cstdint>
#include <string>

#include "rooms/RoomReconnectState.h"

namespace hs {

// Visible: handle the signal now. Silent: an app interruption is being
// settled, so the signal waits for the settle decision.
enum class RoomReconnectPresentation : std::int32_t { Visible = 0, Silent = 1 };

// What to do when the settle window after a short app interruption ends.
enum class RoomApplicationInterruptionRecovery : std::int32_t {
    None = 0,
    CompleteSilently = 1,
    QuickReconnectSilently = 2,
    ColdReconnectSilently = 3,
    FailSilently = 4,
};

std::string ToString(RoomApplicationInterruptionRecovery recovery);

// The reconnect decisions that need no state.
class FusionReconnectPolicy {
public:
    static bool IsTerminalHostSignal(RoomClosureSignal signal);
    static bool ShouldWaitForQuickRejoin(RoomClosureSignal signal, bool runnerIsShutdown);
    static bool CanStartAmbiguousQuickRejoin(RoomClosureSignal signal, bool runnerIsShutdown, bool runnerIsConnected);
    // False without a pause, for a resume before the pause, or a limit of
    // 0 or less; otherwise whether the absence lasted at most `limitSeconds`.
    static bool IsShortApplicationInterruption(double pausedAtSeconds, double resumedAtSeconds, float limitSeconds);
    static RoomReconnectPresentation GetReconnectPresentation(RoomClosureSignal signal, bool interruptionWindowActive);
    static bool ShouldKeepSameRunnerHostReconnectWaiting(bool wasHost, bool runnerExists, bool runnerIsShutdown);
    static bool ShouldAbsorbHostApplicationInterruptionCallback(bool wasHost, bool runnerExists, bool runnerIsShutdown,
                                                                bool runnerInSession);
    // The first rule that applies, host rules first.
    static RoomApplicationInterruptionRecovery GetApplicationInterruptionRecovery(bool wasHost, bool runnerExists,
                                                                                  bool runnerIsShutdown,
                                                                                  bool runnerIsConnected,
                                                                                  bool runnerInSession);
    static bool CanCompleteQuickRejoin(bool observedDisconnect, bool sameRunner, bool runnerIsShutdown,
                                       bool runnerIsConnected, bool runnerInSession, bool localAuthorityOrHost);
};

}  // namespace hs
