/*
 * Turns plain facts about a room connection, such as the closure signal, runner flags and pause
 * times, into a recovery decision. Nothing is stored between calls, so the caller must pass in the
 * current state each time. IsTerminalHostSignal is the shared base: the two signals it names rule
 * out both a quick rejoin and a silent presentation. The remaining rules combine runner flags, and
 * only the interruption recovery depends on the order of its checks.
 */
#include "rooms/FusionReconnectPolicy.h"

namespace hs {

std::string ToString(RoomApplicationInterruptionRecovery recovery) {
    switch (recovery) {
        case RoomApplicationInterruptionRecovery::None: return "None";
        case RoomApplicationInterruptionRecovery::CompleteSilently: return "CompleteSilently";
        case RoomApplicationInterruptionRecovery::QuickReconnectSilently: return "QuickReconnectSilently";
        case RoomApplicationInterruptionRecovery::ColdReconnectSilently: return "ColdReconnectSilently";
        case RoomApplicationInterruptionRecovery::FailSilently: return "FailSilently";
    }
    // Reached only by a value outside the named ones, which is printed as its number.
    return std::to_string(static_cast<std::int32_t>(recovery));
}

bool FusionReconnectPolicy::IsTerminalHostSignal(RoomClosureSignal signal) {
    return signal == RoomClosureSignal::ExplicitHostLeave || signal == RoomClosureSignal::HostMigration;
}

bool FusionReconnectPolicy::ShouldWaitForQuickRejoin(RoomClosureSignal signal, bool runnerIsShutdown) {
    return !runnerIsShutdown && !IsTerminalHostSignal(signal);
}

// Stricter than ShouldWaitForQuickRejoin: a runner that is still connected has nothing to rejoin,
// so the signal alone starts nothing.
bool FusionReconnectPolicy::CanStartAmbiguousQuickRejoin(RoomClosureSignal signal, bool runnerIsShutdown,
                                                         bool runnerIsConnected) {
    return !runnerIsShutdown && !runnerIsConnected && !IsTerminalHostSignal(signal);
}

bool FusionReconnectPolicy::IsShortApplicationInterruption(double pausedAtSeconds, double resumedAtSeconds,
                                                           float limitSeconds) {
    // A negative pause time means no pause was recorded. A resume before the pause must be refused
    // here, since its negative difference would pass the limit test below.
    if (pausedAtSeconds < 0 || resumedAtSeconds < pausedAtSeconds || limitSeconds <= 0) return false;
    // The limit is inclusive: with 30, a pause at 100 and a resume at 130 is short, but a resume
    // at 130.5 is not.
    return resumedAtSeconds - pausedAtSeconds <= limitSeconds;
}

RoomReconnectPresentation FusionReconnectPolicy::GetReconnectPresentation(RoomClosureSignal signal,
                                                                          bool interruptionWindowActive) {
    return interruptionWindowActive && !IsTerminalHostSignal(signal) ? RoomReconnectPresentation::Silent
                                                                     : RoomReconnectPresentation::Visible;
}

bool FusionReconnectPolicy::ShouldKeepSameRunnerHostReconnectWaiting(bool wasHost, bool runnerExists,
                                                                     bool runnerIsShutdown) {
    return wasHost && runnerExists && !runnerIsShutdown;
}

bool FusionReconnectPolicy::ShouldAbsorbHostApplicationInterruptionCallback(bool wasHost, bool runnerExists,
                                                                            bool runnerIsShutdown,
                                                                            bool runnerInSession) {
    return wasHost && runnerExists && !runnerIsShutdown && runnerInSession;
}

RoomApplicationInterruptionRecovery FusionReconnectPolicy::GetApplicationInterruptionRecovery(
    bool wasHost, bool runnerExists, bool runnerIsShutdown, bool runnerIsConnected, bool runnerInSession) {
    using R = RoomApplicationInterruptionRecovery;
    // A host is settled here and never gets a reconnect result; runnerIsConnected plays no part
    // for it.
    if (wasHost) return runnerExists && !runnerIsShutdown && runnerInSession ? R::CompleteSilently : R::FailSilently;
    if (!runnerExists) return R::None;
    if (runnerInSession && runnerIsConnected) return R::CompleteSilently;
    // Must come before the session check: a shut-down runner still reporting a session would
    // otherwise get a quick rejoin.
    if (runnerIsShutdown) return R::ColdReconnectSilently;
    if (runnerInSession) return R::QuickReconnectSilently;
    return R::None;
}

// Requiring an observed disconnect keeps a runner that has not dropped yet from counting as
// already rejoined.
bool FusionReconnectPolicy::CanCompleteQuickRejoin(bool observedDisconnect, bool sameRunner, bool runnerIsShutdown,
                                                   bool runnerIsConnected, bool runnerInSession,
                                                   bool localAuthorityOrHost) {
    return observedDisconnect && sameRunner && !runnerIsShutdown && runnerIsConnected && runnerInSession &&
           localAuthorityOrHost;
}

}  // namespace hs
