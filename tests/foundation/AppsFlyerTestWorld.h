/*
 * Gives the attribution tests a common starting point with the service installed and the settings
 * configured. It stops short of Initialize so that a test can act before it; StartAttribution
 * takes the remaining steps with consent granted.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "foundation/AppsFlyerBootstrap.h"
#include "platform/core/Log.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/mobile/AttributionServiceHeadless.h"

namespace hs {

// One World, current for the test body, with a recording attribution
// service and a well-formed (made-up) developer key.
class AppsFlyerTestWorld : public ::testing::Test {
protected:
    static constexpr const char* kDevKey = "Ab12Cd34Ef56Gh78Ij90Kl";
    static constexpr const char* kAppId = "1234567890";

    AppsFlyerTestWorld() : world(sim.AddWorld("phone")), scope(world), capture(world.logger()) {
        attribution = std::make_shared<mobile::AttributionServiceHeadless>();
        mobile::AttributionService::Install(world, attribution);
        AppsFlyerBootstrap::Configure({kDevKey, kAppId});
    }

    void StartAttribution() {
        AppsFlyerBootstrap::Initialize();
        AppsFlyerBootstrap::StartAfterPrivacyConsent(true);
    }

    // Members are built in this order, and the later ones need the earlier: world comes from sim,
    // while scope and capture use world. Destruction runs in reverse, so the scope ends before its
    // World goes away.
    engine::testing::Sim sim;
    engine::World& world;
    engine::WorldScope scope;
    LogCapture capture;
    std::shared_ptr<mobile::AttributionServiceHeadless> attribution;
};

}  // namespace hs
