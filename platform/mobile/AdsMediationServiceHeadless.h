/*
 * Holds the scripts that steer the device-free mediation service and the record of what the game
 * asked of it. A test sets the public fields, lets the World's time pass and then reads the
 * record; the timers in between change the private state.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/mobile/AdsMediationService.h"

namespace hs::engine {
class World;
}

namespace hs::mobile {

// Advertising mediation without a device. Ads "play" on the World's real
// clock, with scripted delays and failures, and every call is recorded.
class AdsMediationServiceHeadless final : public AdsMediationService {
public:
    // Load takes its delay when called but loadFailures when the delay ends. Show takes its
    // settings when called.
    struct PlacementScript {
        double loadDelaySeconds = 0.5;
        int loadFailures = 0;        // failed loads before one succeeds
        bool showThrows = false;
        bool displayFails = false;
        double watchSeconds = 1.0;   // from displayed to hidden
        bool grantReward = true;     // rewarded placement only
        double revenue = 0.01;
    };

    explicit AdsMediationServiceHeadless(engine::World& world);
    ~AdsMediationServiceHeadless() override;

    // Read when Initialize is called; a later change does not move a timer already started.
    double initializeDelaySeconds = 0.2;
    PlacementScript interstitial;
    PlacementScript rewarded;
    // Gives a reference, so Load can count loadFailures down in the script itself.
    PlacementScript& Script(AdPlacement placement) {
        return placement == AdPlacement::Interstitial ? interstitial : rewarded;
    }

    void SetListener(IAdsMediationListener* listener) override { listener_ = listener; }
    void SetHasUserConsent(bool hasConsent) override;
    void Initialize() override;
    void Load(AdPlacement placement, const std::string& adUnitId) override;
    bool IsReady(AdPlacement placement, const std::string& adUnitId) const override;
    void Show(AdPlacement placement, const std::string& adUnitId) override;

    // "SetHasUserConsent(False)", "Initialize", "Load(INTER)", "Show(REWARDED)", ...
    const std::vector<std::string>& Calls() const { return calls_; }
    // Compares the whole text: "Load(INTER)" does not count rewarded loads.
    int CountOf(const std::string& call) const;
    // Empty until a choice is stated, which tells silence from a refusal.
    std::optional<bool> HasUserConsent() const { return consent_; }
    bool IsInitialized() const { return initialized_; }

private:
    void After(double seconds, std::function<void(IAdsMediationListener&)> event);
    AdInfo Info(AdPlacement placement, const std::string& adUnitId) const;

    engine::World& world_;
    // Shared with the timers, so the flag outlives this object for as long as one is pending.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    IAdsMediationListener* listener_ = nullptr;
    std::vector<std::string> calls_;
    std::optional<bool> consent_;
    bool initialized_ = false;
    // Interstitial at 0, rewarded at 1.
    bool ready_[2] = {false, false};
};

}  // namespace hs::mobile
