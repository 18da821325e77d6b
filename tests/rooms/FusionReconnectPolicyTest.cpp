/*
 * Checks which silent or visible answers the room code gives when a connection or the application
 * is interrupted. The expected answers are worked out a second time in the tests, from a signal
 * list, flag loops and a written rule order, and compared with what the two policy classes return.
 * Nothing is started or simulated: the checks are static calls on plain values.
 */
#include <gtest/gtest.h>

#include "rooms/FusionReconnectPolicy.h"
#include "rooms/FusionSpectatorLifecyclePolicy.h"

namespace hs {
namespace {

using R = RoomApplicationInterruptionRecovery;
using P = FusionReconnectPolicy;

// The signal loop covers just what is listed here, so a new RoomClosureSignal value must be added
// by hand or it goes untested.
constexpr RoomClosureSignal kAllSignals[] = {
    RoomClosureSignal::CloudConnectionLost, RoomClosureSignal::RunnerShutdown,
    RoomClosureSignal::ServerDisconnected,  RoomClosureSignal::ConnectFailed,
    RoomClosureSignal::HostPlayerLeft,      RoomClosureSignal::ApplicationResumed,
    RoomClosureSignal::ExplicitHostLeave,   RoomClosureSignal::HostMigration,
};

bool Terminal(RoomClosureSignal s) {
    return s == RoomClosureSignal::ExplicitHostLeave || s == RoomClosureSignal::HostMigration;
}

TEST(FusionReconnectPolicyTest, ShortInterruption) {
    struct Case {
        double pausedAt, resumedAt;
        float limit;
        bool shortOne;
    };
    // The limit is inclusive: 100 to 130 is 30 seconds and counts, 130.001 does not. A pause time
    // of 0 is a real time, while a negative one, a resume before the pause, or a limit of 0 or
    // less gives false.
    const Case cases[] = {
        {-1, 5, 30, false},  {100, 130, 30, true}, {100, 130.001, 30, false},
        {100, 99, 30, false}, {100, 100, 0, false}, {100, 101, -1, false},
        {0, 0, 30, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(P::IsShortApplicationInterruption(c.pausedAt, c.resumedAt, c.limit), c.shortOne)
            << c.pausedAt << " " << c.resumedAt << " " << c.limit;
}

TEST(FusionReconnectPolicyTest, SignalsByWindowAndRunner) {
    for (RoomClosureSignal s : kAllSignals) {
        EXPECT_EQ(P::IsTerminalHostSignal(s), Terminal(s)) << ToString(s);
        EXPECT_EQ(P::GetReconnectPresentation(s, false), RoomReconnectPresentation::Visible) << ToString(s);
        EXPECT_EQ(P::GetReconnectPresentation(s, true),
                  Terminal(s) ? RoomReconnectPresentation::Visible : RoomReconnectPresentation::Silent)
            << ToString(s);
        for (int shutdown = 0; shutdown < 2; ++shutdown) {
            EXPECT_EQ(P::ShouldWaitForQuickRejoin(s, shutdown), !shutdown && !Terminal(s));
            for (int connected = 0; connected < 2; ++connected)
                EXPECT_EQ(P::CanStartAmbiguousQuickRejoin(s, shutdown, connected),
                          !shutdown && !connected && !Terminal(s))
                    << ToString(s) << shutdown << connected;
        }
    }
}

// Every combination of the five flags against the rules written out as a
// first-match list.
TEST(FusionReconnectPolicyTest, InterruptionRecoveryFirstMatchingRule) {
    // Each bit is one flag: 19 is 16 + 2 + 1, so host, exists and inSession are set, which the
    // first rule answers with CompleteSilently.
    for (int bits = 0; bits < 32; ++bits) {
        const bool host = bits & 1, exists = bits & 2, shutdown = bits & 4, connected = bits & 8, inSession = bits & 16;
        R expected;
        if (host && exists && !shutdown && inSession) expected = R::CompleteSilently;
        else if (host) expected = R::FailSilently;
        else if (!exists) expected = R::None;
        else if (inSession && connected) expected = R::CompleteSilently;
        else if (shutdown) expected = R::ColdReconnectSilently;
        else if (inSession) expected = R::QuickReconnectSilently;
        else expected = R::None;
        EXPECT_EQ(P::GetApplicationInterruptionRecovery(host, exists, shutdown, connected, inSession), expected)
            << bits;
        EXPECT_EQ(P::ShouldAbsorbHostApplicationInterruptionCallback(host, exists, shutdown, inSession),
                  host && exists && !shutdown && inSession);
    }
    // The cases that show the order matters.
    EXPECT_EQ(P::GetApplicationInterruptionRecovery(false, true, true, true, true), R::CompleteSilently);
    // Being connected does not help a host outside a session: the host rule answers before the
    // later ones are tried.
    EXPECT_EQ(P::GetApplicationInterruptionRecovery(true, true, false, true, false), R::FailSilently);
    EXPECT_EQ(P::GetApplicationInterruptionRecovery(false, true, false, true, false), R::None);
}

// The last flag is enough by itself; without it, the first flag and Spectator mode are both
// needed.
TEST(FusionSpectatorLifecyclePolicyTest, LocalSpectatorSession) {
    EXPECT_TRUE(FusionSpectatorLifecyclePolicy::IsLocalSpectatorSession(false, RoomJoinMode::Player, true));
    EXPECT_TRUE(FusionSpectatorLifecyclePolicy::IsLocalSpectatorSession(true, RoomJoinMode::Spectator, false));
    EXPECT_FALSE(FusionSpectatorLifecyclePolicy::IsLocalSpectatorSession(false, RoomJoinMode::Spectator, false));
    EXPECT_FALSE(FusionSpectatorLifecyclePolicy::IsLocalSpectatorSession(true, RoomJoinMode::Player, false));
}

}  // namespace
}  // namespace hs
