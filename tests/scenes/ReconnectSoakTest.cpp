#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/scenes/ReconnectPhones.h"

namespace hs {
namespace {

constexpr double kFrame = 1.0 / 15;
constexpr int kRooms = 10;
constexpr int kRunsPerRoom = 20;

// 200 seeded runs, in rooms of a host and two clients: in each run every
// client drops for a few seconds, has its app restarted, or stays, at a
// seeded moment. Inside the reservation no client may lose its place; at
// the end of each room everyone leaves (sometimes the host first), and
// every phone ends in its room or in the main menu, nowhere else.
TEST(ReconnectSoakTest, SeededRunsWithDropsAndRestartsKeepEveryPlace) {
    test::ReconnectPhones phones({}, true);
    engine::World* host = &phones.AddPhone("Ava");
    std::vector<engine::World*> clients{&phones.AddPhone("Ben"), &phones.AddPhone("Cai")};
    for (int room = 0; room < kRooms; ++room) {
        std::mt19937 rng(static_cast<unsigned>(room));
        const std::string code = phones.CreateRoom(*host);
        ASSERT_FALSE(code.empty());
        std::vector<std::optional<net::NetworkId>> places;
        for (engine::World* client : clients) {
            ASSERT_TRUE(phones.Join(*client, code));
            places.push_back(phones.MyObjectId(*client));
        }
        for (int run = 0; run < kRunsPerRoom; ++run) {
            SCOPED_TRACE("room " + std::to_string(room) + ", run " + std::to_string(run));
            for (std::size_t i = 0; i < clients.size(); ++i) {
                const int what = static_cast<int>(rng() % 3);
                phones.sim.RunUntil([] { return false; }, (rng() % 10) * kFrame, kFrame);
                if (what == 1) {
                    const int peer = phones.CloudPeerOf(*clients[i]);
                    phones.cloud.cloud().DropConnection(peer);
                    phones.sim.RunUntil([] { return false; }, 1 + rng() % 4, kFrame);
                    phones.cloud.cloud().RestoreConnection(peer);
                } else if (what == 2) {
                    clients[i] = &phones.Restart(*clients[i]);
                }
            }
            for (std::size_t i = 0; i < clients.size(); ++i) {
                ASSERT_TRUE(phones.sim.RunUntil([&] { return phones.InRoom(*clients[i]); }, 20, kFrame))
                    << clients[i]->name();
                EXPECT_EQ(phones.MyObjectId(*clients[i]), places[i]) << clients[i]->name();
            }
            if (::testing::Test::HasFailure()) return;
        }
        const bool hostFirst = rng() % 3 == 0;
        std::vector<engine::World*> order = clients;
        if (hostFirst) order.insert(order.begin(), host);
        else order.push_back(host);
        for (engine::World* phone : order) {
            if (phones.InMainMenu(*phone)) continue;
            phones.LeaveByChoice(*phone);
            ASSERT_TRUE(phones.sim.RunUntil([&] { return phones.InMainMenu(*phone); }, 10, kFrame)) << phone->name();
        }
        for (engine::World* client : clients) {
            const std::vector<std::string> hostLeft{phones.Text(*client, "Gameplay_HostLeft")};
            EXPECT_EQ(phones.toasts[client], hostFirst ? hostLeft : std::vector<std::string>{}) << client->name();
            phones.toasts[client].clear();
            EXPECT_TRUE(phones.Errors(*client).empty()) << client->name() << ": " << phones.Errors(*client).front();
            phones.lines[client].clear();
        }
        EXPECT_TRUE(phones.Errors(*host).empty());
        phones.lines[host].clear();
        if (::testing::Test::HasFailure()) return;
    }
}

}  // namespace
}  // namespace hs
