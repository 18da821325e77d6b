/*
 * Checks that the configuration address can be given on the command line and that a phone reports
 * what its services settled on. The second test installs the services in a new World for each
 * case, waits for start-up, then steps the Sim and gathers the report lines frame by frame.
 */
#include "app/HeadlessServices.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/HeadlessRoomOptions.h"
#include "platform/core/Log.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "tests/support/LoopbackHttpServer.h"

namespace hs {
namespace {

TEST(HeadlessServicesTest, TheRemoteConfigurationAddressIsAnOption) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--remote-config", "https://config.example/c"},
          std::vector<std::string>{"--remote-config=https://config.example/c"}}) {
        HeadlessRoomOptions options;
        std::string error;
        ASSERT_TRUE(HeadlessRoomOptions::Parse(args, options, error)) << error;
        EXPECT_EQ(options.remoteConfig, "https://config.example/c");
    }
    HeadlessRoomOptions options;
    std::string error;
    EXPECT_FALSE(HeadlessRoomOptions::Parse({"--remote-config"}, options, error));
    EXPECT_EQ(error, "--remote-config needs a value.");
    EXPECT_TRUE(HeadlessRoomOptions().remoteConfig.empty()) << "no address unless given";
}

// Each phone reports what the configuration decided, then the consent
// answer, the ads and the reminders.
TEST(HeadlessServicesTest, APhoneReportsWhatItsServicesDecided) {
    hs::testing::LoopbackHttpServer server;
    // Read by position: the two switches, nine lines for three apps of three values each, the
    // latest version and the store link. Leaving out a dash would move the version and the link up
    // a line.
    server.Set("/config", {200, "false\nfalse\n-\n-\n-\n-\n-\n-\n-\n-\n-\n0.9\nhttps://store.example/game\n"});
    struct Case {
        std::string url;
        std::string configLine;
    };
    // The first row has a real answer. The second has no address, so its fetch fails at once and
    // the report shows the defaults, with ads on.
    const std::vector<Case> cases = {
        {server.Url("/config"),
         "remote configuration fetched: ads off, promotion off, latest version 0.9 (up to date), store link "
         "https://store.example/game"},
        {"", "remote configuration not fetched (No remote configuration address is set): ads on, promotion off, "
             "store link market://details?id=hideseek.headless; retrying every 10 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        engine::testing::Sim sim;
        engine::World& world = sim.AddWorld("phone");
        // Declared after the Sim, so it is destroyed first, while the World's logger still exists.
        LogCapture quiet(world.logger());
        HeadlessServices services;
        services.Install(world, c.url);
        ASSERT_TRUE(HeadlessServices::AwaitStartup(sim, {&services}));
        std::vector<std::string> lines;
        // 120 frames are 2 s of game time, less than the 10 s retry delay.
        for (int frame = 0; frame < 120; ++frame) {
            sim.Step(1.0 / 60.0);
            for (std::string& line : services.TakeNewLines()) lines.push_back(std::move(line));
        }
        // Must stop the test on failure, because `lines[0]` is read next.
        ASSERT_GE(lines.size(), 4u);
        // The configuration line has to come first; the others are accepted at any position.
        EXPECT_EQ(lines[0], c.configLine);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "privacy consent asked; the player agrees"), lines.end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), "ads ready to load (personalised: yes)"), lines.end());
        EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                               [](const std::string& line) {
                                   return line.starts_with("5 reminders planned, the first for 2026-01-02 ");
                               }),
                  lines.end());
    }
}

}  // namespace
}  // namespace hs
