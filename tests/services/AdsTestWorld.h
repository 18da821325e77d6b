#pragma once

#include <memory>

#include "foundation/AppsFlyerBootstrap.h"
#include "platform/mobile/AdsMediationServiceHeadless.h"
#include "platform/mobile/AttributionServiceHeadless.h"
#include "services/AdsController.h"
#include "services/AdsMediation.h"
#include "services/ConsentManager.h"
#include "services/Show.h"
#include "tests/services/ServicesTestWorld.h"

namespace hs {

// A phone with headless ad mediation and attribution, and the ads object
// as the first scene holds it: mediation and controller on one object,
// optionally with a consent manager beside them.
class AdsTestWorld : public ServicesTestWorld {
protected:
    AdsTestWorld() {
        mediation = std::make_shared<mobile::AdsMediationServiceHeadless>(world);
        mobile::AdsMediationService::Install(world, mediation);
        attribution = std::make_shared<mobile::AttributionServiceHeadless>();
        mobile::AttributionService::Install(world, attribution);
        AppsFlyerBootstrap::Configure({"Ab12Cd34Ef56Gh78Ij90Kl", "1234567890"});
        AppsFlyerBootstrap::Initialize();
        AdsMediation::Configure({"0123456789abcdef", "fedcba9876543210"});
    }

    // The ads object; `withConsent` adds a consent manager, whose panel and
    // buttons the test may set before the controller starts.
    AdsController* StartAds(ConsentManager* consent = nullptr) {
        engine::GameObject* go = world.CreateGameObject("Ads");
        go->SetActive(false);
        ads = go->AddComponent<AdsMediation>();
        controller = go->AddComponent<AdsController>();
        controller->consentManager = consent;
        go->SetActive(true);
        return controller;
    }

    // Started without consent manager, initialised and both ads loaded.
    void StartReady() {
        StartAds();
        StepSeconds(1.0);
        ASSERT_TRUE(ads->init);
        ASSERT_TRUE(mediation->IsReady(mobile::AdPlacement::Interstitial, ""));
        ASSERT_TRUE(mediation->IsReady(mobile::AdPlacement::Rewarded, ""));
    }

public:  // read by the cases' set-up functions
    std::shared_ptr<mobile::AdsMediationServiceHeadless> mediation;
    std::shared_ptr<mobile::AttributionServiceHeadless> attribution;
    AdsMediation* ads = nullptr;
    AdsController* controller = nullptr;
};

}  // namespace hs
