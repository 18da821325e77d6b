#pragma once

#include <memory>

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/mobile/AdsMediationServiceHeadless.h"
#include "platform/mobile/StoreReviewServiceHeadless.h"
#include "services/AdsController.h"
#include "services/AdsMediation.h"

namespace hs::testing {

// A phone's ads object (mediation and controller, no consent panel) and its
// store, both headless, as the main job gives every phone: the host's start
// goes through the ads controller, so a room without one never starts.
struct PhoneAdServices {
    std::shared_ptr<mobile::AdsMediationServiceHeadless> ads;
    std::shared_ptr<mobile::StoreReviewServiceHeadless> store;

    // Into `world`, which must be the current World.
    static PhoneAdServices Install(engine::World& world) {
        PhoneAdServices services{std::make_shared<mobile::AdsMediationServiceHeadless>(world),
                                 std::make_shared<mobile::StoreReviewServiceHeadless>()};
        mobile::AdsMediationService::Install(world, services.ads);
        mobile::StoreReviewService::Install(world, services.store);
        AdsMediation::Configure({"0123456789abcdef", "fedcba9876543210"});
        engine::GameObject* object = world.CreateGameObject("AdsController");
        object->SetActive(false);
        object->AddComponent<AdsMediation>();
        object->AddComponent<AdsController>();
        object->SetActive(true);
        return services;
    }
};

}  // namespace hs::testing
