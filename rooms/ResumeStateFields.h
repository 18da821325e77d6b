#pragma once

#include <algorithm>
#include <string>

#include "platform/net/NetworkRunner.h"
#include "platform/net/TickTimer.h"
#include "rooms/IPlayerResumeState.h"

namespace hs {

// The resume identity's writes on a networked state block that carries
// OwnerUserKey, ResumeId, IsDisconnected, ReconnectDeadline and
// ConnectionGeneration; every object that can be resumed shares them.
struct ResumeStateFields {
    template <class State>
    static void Initialize(State& s, const std::string& ownerUserKey, const std::string& resumeId) {
        s.OwnerUserKey = ownerUserKey;  // cut to the fields' capacities
        s.ResumeId = resumeId;
        s.IsDisconnected = false;
        s.ReconnectDeadline = net::TickTimer::None();
        s.ConnectionGeneration = IPlayerResumeState::InitialGeneration(s.ConnectionGeneration);
    }
    template <class State>
    static void MarkDisconnected(State& s, net::NetworkRunner& runner, float graceSeconds) {
        s.IsDisconnected = true;
        s.ReconnectDeadline = net::TickTimer::CreateFromSeconds(runner, std::max(0.0f, graceSeconds));
    }
    template <class State>
    static void MarkReconnected(State& s) {
        s.IsDisconnected = false;
        s.ReconnectDeadline = net::TickTimer::None();
        s.ConnectionGeneration += 1;
    }
};

}  // namespace hs
