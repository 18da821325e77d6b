/*
 * Ties a mediation service to its World through the shared slot helpers and gives each placement a
 * short name.
 */
#include "platform/mobile/AdsMediationService.h"

#include "platform/mobile/ServiceSlot.h"

namespace hs::mobile {

const char* ToString(AdPlacement placement) {
    // A value other than Interstitial reads as REWARDED.
    return placement == AdPlacement::Interstitial ? "INTER" : "REWARDED";
}

AdsMediationService* AdsMediationService::Of(engine::World& world) { return ServiceOf<AdsMediationService>(world); }

void AdsMediationService::Install(engine::World& world, std::shared_ptr<AdsMediationService> service) {
    InstallService(world, std::move(service));
}

}  // namespace hs::mobile
