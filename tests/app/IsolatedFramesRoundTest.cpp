/*
 * Plays the same round on one thread and on four and expects no difference between them. PlayRound
 * builds a new room each time, opens it, gives every phone its ad services, lets MatchRounds play
 * and then collects the evidence: spoken lines, final poses and bytes carried. A frame whose
 * result depended on how far another phone's thread had got could show up in any of the three.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/MatchRounds.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkRunner.h"
#include "tests/support/GameRoomOnSim.h"
#include "tests/support/PhoneAdServices.h"

namespace hs {
namespace {

// Position i names `room.phones[i]`, and the first is treated as the host.
const std::vector<std::string> kNames{"Ava", "Ben", "Cai", "Dina"};

// How a round ended: what each phone said, where each phone shows every
// player, and what each phone's link carried.
struct RoundEnd {
    bool played = false;
    std::string failure;
    std::vector<std::vector<std::string>> said;
    std::vector<std::string> poses;
    std::vector<std::uint64_t> traffic;
};

std::string PosesOn(testing::GameRoomOnSim& room, engine::World& phone) {
    return room.In(phone, [&] {
        std::ostringstream out;
        // Hexadecimal floats keep every bit, so comparing the text compares the poses exactly. The
        // frame count is included, so the phones must also have run equally many frames.
        out << std::hexfloat << phone.name() << " frame " << phone.time().frameCount << ":";
        for (const auto& spawner : PlayerSpawner::ActiveSpawners()) {
            if (!spawner) continue;
            const Vector3 p = spawner->transform()->position();
            const Quaternion q = spawner->transform()->rotation();
            out << ' ' << spawner->PlayerName() << ' ' << static_cast<int>(spawner->NetworkedPlayerState()) << ' '
                << static_cast<int>(spawner->NetworkedLifeState()) << " (" << p.x << ' ' << p.y << ' ' << p.z << ") ("
                << q.x << ' ' << q.y << ' ' << q.z << ' ' << q.w << ')';
        }
        return out.str();
    });
}

// Every phone from sign-in on, with the Sim's frames isolated on `threads`.
RoundEnd PlayRound(int threads) {
    RoundEnd end;
    testing::GameRoomOnSim room;
    room.sim.SetWorkerThreads(threads);
    if (!room.OpenRoom(kNames)) {
        end.failure = "the room did not open";
        return end;
    }
    // Sized before the loop takes pointers to its elements. Growing it later could move them and
    // leave the callbacks writing to freed memory.
    end.said.resize(room.phones.size());
    std::vector<MatchRounds::Phone> phones;
    for (std::size_t i = 0; i < room.phones.size(); ++i) {
        room.In(*room.phones[i], [&] { return testing::PhoneAdServices::Install(*room.phones[i]); });
        // Each phone's lines are said in its own frames, so on its own thread.
        std::vector<std::string>* lines = &end.said[i];
        phones.push_back({kNames[i], i == 0, room.phones[i], [lines](const std::string& line) { lines->push_back(line); }});
    }
    MatchRounds::Settings settings;
    settings.searchMinutes = 1;
    MatchRounds rounds(room.sim, std::move(phones), settings);
    end.played = rounds.Play(end.failure);
    for (engine::World* phone : room.phones) {
        end.poses.push_back(PosesOn(room, *phone));
        // Asked for inside the phone's own World. The id then selects that phone's link in the
        // cloud's byte counts, one for each direction.
        const int link = room.In(*phone, [&] { return room.Flow(*phone).Runner()->CloudPeerId(); });
        end.traffic.push_back(room.cloud.cloud().BytesSentTo(link));
        end.traffic.push_back(room.cloud.cloud().BytesSentFrom(link));
    }
    return end;
}

TEST(IsolatedFramesRoundTest, ARoundPlaysTheSameOnOneThreadAsOnFour) {
    const RoundEnd one = PlayRound(1);
    // Must stop the test here: a room that did not open leaves `said` empty, and the loop below
    // indexes it.
    ASSERT_TRUE(one.played) << one.failure;
    const RoundEnd four = PlayRound(4);
    ASSERT_TRUE(four.played) << four.failure;
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        EXPECT_EQ(one.said[i], four.said[i]) << kNames[i];
        // Two silent runs would be equal too, so each phone must have said something.
        EXPECT_NE(one.said[i].size(), 0u) << kNames[i];
    }
    EXPECT_EQ(one.poses, four.poses);
    EXPECT_EQ(one.traffic, four.traffic);
}

}  // namespace
}  // namespace hs
