/*
 * Acts out the script of each placement. A request such as Load or Show is recorded at once, and
 * its outcome reaches the listener later through After, which starts a real-time timer on the
 * World's scheduler. A successful load makes the placement ready and Show uses that up. Readiness
 * belongs to the placement, whichever ad unit was named.
 */
#include "platform/mobile/AdsMediationServiceHeadless.h"

#include <algorithm>
#include <chrono>

#include "platform/core/Exception.h"
#include "platform/engine/World.h"
#include "platform/tasks/Timers.h"

namespace hs::mobile {
namespace {

int IndexOf(AdPlacement placement) { return placement == AdPlacement::Interstitial ? 0 : 1; }

}  // namespace

AdsMediationServiceHeadless::AdsMediationServiceHeadless(engine::World& world) : world_(world) {}

// Pending timers hold their own share of this flag, so they can see that the object is gone.
AdsMediationServiceHeadless::~AdsMediationServiceHeadless() { *alive_ = false; }

void AdsMediationServiceHeadless::After(double seconds, std::function<void(IAdsMediationListener&)> event) {
    // A negative delay counts as 0; 0.5 seconds becomes 500000 microseconds.
    auto delay = std::chrono::microseconds(static_cast<std::int64_t>(std::max(0.0, seconds) * 1e6));
    tasks::detail::StartTimer(world_.scheduler(), tasks::detail::TimerClock::Real, delay,
                              [this, alive = alive_, event = std::move(event)] {
                                  // The flag comes first because listener_ is a member of an
                                  // object that may no longer exist. The listener is looked up
                                  // when the timer fires, not when it starts; without one the
                                  // whole event is dropped, including state it would set, such as
                                  // initialized_.
                                  if (*alive && listener_) event(*listener_);
                              });
}

AdInfo AdsMediationServiceHeadless::Info(AdPlacement placement, const std::string& adUnitId) const {
    const PlacementScript& script = placement == AdPlacement::Interstitial ? interstitial : rewarded;
    return AdInfo{"Headless", adUnitId, placement == AdPlacement::Interstitial ? "INTER" : "REWARDED", script.revenue};
}

void AdsMediationServiceHeadless::SetHasUserConsent(bool hasConsent) {
    calls_.push_back(hasConsent ? "SetHasUserConsent(True)" : "SetHasUserConsent(False)");
    consent_ = hasConsent;
}

void AdsMediationServiceHeadless::Initialize() {
    calls_.push_back("Initialize");
    After(initializeDelaySeconds, [this](IAdsMediationListener& listener) {
        initialized_ = true;
        listener.OnSdkInitialized();
    });
}

void AdsMediationServiceHeadless::Load(AdPlacement placement, const std::string& adUnitId) {
    calls_.push_back(std::string("Load(") + ToString(placement) + ")");
    PlacementScript& script = Script(placement);
    After(script.loadDelaySeconds, [this, placement, adUnitId](IAdsMediationListener& listener) {
        // Read again when the load ends, so failures scripted during the delay still count. With
        // loadFailures at 2, the first two loads to end fail and the third makes the placement
        // ready.
        PlacementScript& s = Script(placement);
        if (s.loadFailures > 0) {
            --s.loadFailures;
            listener.OnAdLoadFailed(placement, adUnitId, AdError{204, "No fill"});
            return;
        }
        ready_[IndexOf(placement)] = true;
        listener.OnAdLoaded(placement, Info(placement, adUnitId));
    });
}

bool AdsMediationServiceHeadless::IsReady(AdPlacement placement, const std::string&) const {
    return ready_[IndexOf(placement)];
}

void AdsMediationServiceHeadless::Show(AdPlacement placement, const std::string& adUnitId) {
    calls_.push_back(std::string("Show(") + ToString(placement) + ")");
    const PlacementScript& script = Script(placement);
    // Thrown before ready_ is cleared, so the placement stays as ready as it was, and no event
    // follows.
    if (script.showThrows) throw InvalidOperationException("The ad view could not be created.");
    ready_[IndexOf(placement)] = false;
    // The events carry this copy, so a revenue changed while the ad plays does not alter what is
    // reported for it.
    AdInfo info = Info(placement, adUnitId);
    if (script.displayFails) {
        After(0, [placement, info](IAdsMediationListener& l) { l.OnAdDisplayFailed(placement, info, {-1, "Display failed"}); });
        return;
    }
    After(0, [placement, info](IAdsMediationListener& l) {
        l.OnAdDisplayed(placement, info);
        l.OnAdRevenuePaid(placement, info);
    });
    // Settled when Show is called; changing grantReward during the ad has no effect on it.
    bool reward = placement == AdPlacement::Rewarded && script.grantReward;
    After(script.watchSeconds, [placement, info, reward](IAdsMediationListener& l) {
        // The reward is reported before the ad is hidden, so a listener that resumes the game on
        // hiding already knows of it.
        if (reward) l.OnAdReceivedReward(info);
        l.OnAdHidden(placement, info);
    });
}

int AdsMediationServiceHeadless::CountOf(const std::string& call) const {
    return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
}

}  // namespace hs::mobile
