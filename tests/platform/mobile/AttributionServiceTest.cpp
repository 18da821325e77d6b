/*
 * Checks the per-world slot for the attribution service and the recording done by its headless
 * form. The slot is empty until something is installed, and installing in one world leaves the
 * other's empty. The recorder keeps a list of call names for the order, and separate lists for the
 * details of consents, events and revenues.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Sim.h"
#include "platform/mobile/AttributionServiceHeadless.h"

namespace hs::mobile {
namespace {

TEST(AttributionServiceTest, EachWorldReachesOnlyItsOwnService) {
    engine::testing::Sim sim;
    engine::World& phone = sim.AddWorld("phone");
    engine::World& other = sim.AddWorld("other");
    EXPECT_EQ(AttributionService::Of(phone), nullptr);

    auto service = std::make_shared<AttributionServiceHeadless>();
    AttributionService::Install(phone, service);
    EXPECT_EQ(AttributionService::Of(phone), service.get());
    EXPECT_EQ(AttributionService::Of(other), nullptr);

    // Installing null empties the slot again.
    AttributionService::Install(phone, nullptr);
    EXPECT_EQ(AttributionService::Of(phone), nullptr);
}

TEST(AttributionServiceTest, HeadlessRecordsCallsInOrder) {
    AttributionServiceHeadless service;
    service.SetIsDebug(false);
    service.InitSdk("key", "123");
    // The first answer is left unset, which is not the same as false. The check below makes sure
    // the record keeps that difference.
    service.SetConsentData({std::nullopt, true, false, true});
    service.StartSdk();
    service.SendEvent("room_created", {{"visibility", "public"}});
    service.LogAdRevenue({"net", MediationNetwork::AppLovin, "USD", 0.5}, {{"ad_unit", "u"}});

    // Comparing the whole list proves the order and that no call was recorded twice.
    EXPECT_EQ(service.Calls(), (std::vector<std::string>{"SetIsDebug", "InitSdk", "SetConsentData", "StartSdk",
                                                         "SendEvent", "LogAdRevenue"}));
    EXPECT_EQ(service.IsDebug(), false);
    ASSERT_EQ(service.Consents().size(), 1u);
    EXPECT_FALSE(service.Consents()[0].IsUserSubjectToGdpr.has_value());
    EXPECT_EQ(service.StartCount(), 1);
    ASSERT_EQ(service.Events().size(), 1u);
    EXPECT_EQ(service.Events()[0].Parameters.at("visibility"), "public");
    ASSERT_EQ(service.AdRevenues().size(), 1u);
    EXPECT_EQ(service.AdRevenues()[0].Record.Mediation, MediationNetwork::AppLovin);
    EXPECT_EQ(ToString(MediationNetwork::AppLovin), "AppLovin");
}

}  // namespace
}  // namespace hs::mobile
