#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Ref.h"

namespace hs::engine {
class World;
namespace testing {
class Sim;
}
}  // namespace hs::engine

namespace hs::mobile {
class AdsMediationServiceHeadless;
class NotificationServiceHeadless;
}  // namespace hs::mobile

namespace hs {

class AdsMediation;
class ConsentManager;
class Show;

// The app services of a headless phone: the remote configuration (fetched
// from `remoteConfigUrl`, none by default, which fails as a phone without
// network does), ads on the headless mediation behind the consent panel,
// which the player answers by agreeing, and the reminders. It reports what
// each service decided as the player would notice it.
class HeadlessServices {
public:
    // Placeholder ad unit ids when HS_AD_INTERSTITIAL_UNIT and
    // HS_AD_REWARDED_UNIT say nothing: the headless mediation serves any.
    static constexpr const char* PlaceholderInterstitialUnit = "0000000000000001";
    static constexpr const char* PlaceholderRewardedUnit = "0000000000000002";

    // Into `world` before its first scene loads.
    void Install(engine::World& world, const std::string& remoteConfigUrl);

    // What changed since the last call, one line each.
    std::vector<std::string> TakeNewLines();
    bool ConfigurationDecided() const;
    // The consent answered and applied, which starts attribution and ads.
    bool ConsentResolved() const;

    // Steps the Sim until every phone's configuration has answered and its
    // consent is resolved, as a phone's splash waits, or `realSeconds` of
    // wall time went by (the fetch is real network).
    static bool AwaitStartup(engine::testing::Sim& sim, const std::vector<HeadlessServices*>& phones,
                                   double realSeconds = 10);

    // The player's answer once the consent panel shows: agree.
    void AnswerConsent();

private:
    std::string DescribeConfiguration() const;

    std::vector<std::string> pending_;
    engine::World* world_ = nullptr;
    std::shared_ptr<mobile::AdsMediationServiceHeadless> mediation_;
    std::shared_ptr<mobile::NotificationServiceHeadless> notifications_;
    engine::Ref<Show> show_;
    engine::Ref<ConsentManager> consent_;
    engine::Ref<AdsMediation> ads_;
    int reportedSuccesses_ = 0;
    bool reportedFailure_ = false;
    bool reportedConsent_ = false;
    bool reportedAds_ = false;
    std::size_t reportedReminders_ = 0;
};

}  // namespace hs
