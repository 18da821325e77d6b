#pragma once

#include <string_view>

#include "platform/engine/Behaviour.h"
#include "platform/tasks/Task.h"

namespace hs {

// Logs the analytics events once the identity and analytics platform has
// started, and forwards the advertising ones to attribution. One live
// component per World, kept across scene loads; a second one destroys its
// own object. Events before the start-up ended, or after it failed, are
// dropped silently.
class FirebaseEvents : public engine::Behaviour {
public:
    static constexpr std::string_view InterstitialShownEvent = "ad_interstitial_shown";
    static constexpr std::string_view RewardedAdShownEvent = "ad_rewarded_shown";

    static void InterstitialShown();
    static void RewardedAdShown();
    // Analytics only when ready; attribution in every case.
    static void AdImpression(std::string_view networkName, std::string_view adUnitId, std::string_view adFormat,
                             double revenue);
    static void LogEvent(std::string_view eventName);
    static bool IsReady();

    // The live component of the current World, else null.
    static FirebaseEvents* Instance();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static tasks::Task<void> StartAsync();
};

}  // namespace hs
