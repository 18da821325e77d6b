/*
 * Installs a recording analytics service in a world's slot, logs through the slot and reads the
 * events back from the recorder.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Sim.h"
#include "platform/mobile/AnalyticsServiceHeadless.h"

namespace hs::mobile {
namespace {

TEST(AnalyticsServiceTest, WorldSlotAndRecordedEventsKeepTheirTypedParameters) {
    engine::testing::Sim sim;
    engine::World& phone = sim.AddWorld("phone");
    EXPECT_EQ(AnalyticsService::Of(phone), nullptr);
    auto service = std::make_shared<AnalyticsServiceHeadless>();
    AnalyticsService::Install(phone, service);
    ASSERT_EQ(AnalyticsService::Of(phone), service.get());

    AnalyticsService::Of(phone)->LogEvent("ad_rewarded_shown");
    AnalyticsService::Of(phone)->LogEvent("ad_impression", {{"ad_source", std::string("net")}, {"value", 0.25}});

    ASSERT_EQ(service->Events().size(), 2u);
    // An event logged without parameters is marked as such.
    EXPECT_FALSE(service->Events()[0].HasParameters);
    EXPECT_TRUE(service->Events()[1].HasParameters);
    const auto& value = service->Events()[1].Parameters[1];
    EXPECT_EQ(value.Name, "value");
    // Checked first because std::get throws when the variant holds another type. The number must
    // have stayed a double.
    ASSERT_TRUE(std::holds_alternative<double>(value.Value));
    EXPECT_EQ(std::get<double>(value.Value), 0.25);
}

}  // namespace
}  // namespace hs::mobile
