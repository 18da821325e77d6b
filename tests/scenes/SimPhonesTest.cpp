#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "tests/support/SimPhones.h"

namespace hs {
namespace {

using testsupport::SimPhones;

// The fixtures index phones and their logs side by side, and reconnect
// tests count on a restarted app being the same device: a restart that
// shifted the others' logs or signed in as someone new would mislead them.
TEST(SimPhonesTest, ARestartedPhoneKeepsItsPlaceItsLogSlotItsAccountAndItsFiles) {
    SimPhones phones;
    engine::World& ava = phones.AddPhone("Ava");
    engine::World* ben = &phones.AddPhone("Ben");
    engine::World& cai = phones.AddPhone("Cai");
    for (engine::World* phone : phones.phones) ASSERT_TRUE(phones.SignIn(*phone)) << phone->name();
    const std::string account = phones.UserIdOf("Ben");
    ASSERT_FALSE(account.empty());
    phones.In(*ben, [&] {
        ben->playerPrefs().SetString("Marker", "kept");
        return ben->playerPrefs().Save();
    });

    ben = &phones.Restart(*ben);
    EXPECT_EQ(phones.phones, (std::vector<engine::World*>{&ava, ben, &cai}));
    ASSERT_EQ(phones.logs.size(), 3u);
    ben->logger().Write(LogLevel::Warning, "after the restart");
    EXPECT_TRUE(phones.logs[1]->Contains("after the restart"));
    EXPECT_FALSE(phones.logs[0]->Contains("after the restart"));
    EXPECT_FALSE(phones.logs[2]->Contains("after the restart"));
    EXPECT_EQ(phones.In(*ben, [&] { return ben->playerPrefs().GetString("Marker"); }), "kept");
    ASSERT_TRUE(phones.SignIn(*ben));
    EXPECT_EQ(phones.UserIdOf("Ben"), account);

    phones.Remove(ava);
    EXPECT_EQ(phones.phones, (std::vector<engine::World*>{ben, &cai}));
    ASSERT_EQ(phones.logs.size(), 2u);
    cai.logger().Write(LogLevel::Warning, "after the removal");
    EXPECT_TRUE(phones.logs[1]->Contains("after the removal"));
}

}  // namespace
}  // namespace hs
