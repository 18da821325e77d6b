/*
 * Sends host-only requests from Ben's phone, Phone(1), and then checks that the host's timers, the
 * map on every phone and the other players' places are unchanged. Calls made inside room.In act as
 * the given phone's world, and room.Run then gives the requests time to reach the host before
 * anything is compared. The last test gives the host itself bad durations, because the range check
 * has to hold there as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/GameText.h"
#include "foundation/ToastMessage.h"
#include "platform/ui/RichText.h"
#include "tests/match/MatchFixture.h"

namespace hs {
namespace {

// A modified client sends the host's own requests; none may change the room.
class ForgedRequestTest : public MatchFixture {
protected:
    void SetUp() override { ASSERT_TRUE(Open({"Ava", "Ben", "Cai"})); }

    // Collects the text of each toast that exists in one world at this moment. A toast without a
    // text element is skipped, as there is nothing to compare.
    std::vector<std::string> ToastsOn(engine::World& world) {
        return room.In(world, [&] {
            std::vector<std::string> texts;
            for (ToastMessage* toast : world.FindObjectsOfType<ToastMessage>())
                if (toast->_messageText) texts.push_back(toast->_messageText->text());
            return texts;
        });
    }
};

TEST_F(ForgedRequestTest, TimerRequestsFromAClientChangeNothing) {
    engine::World& ben = Phone(1);
    TimerManager* hostTimers = Find<TimerManager>(Host());
    // The old duration is read before the requests go out, so the later check does not depend on
    // what the default is.
    const float searchBefore = room.In(Host(), [&] { return hostTimers->GetTimerDuration(2); });
    room.In(ben, [&] {
        TimerManager* timers = ben.FindObjectOfType<TimerManager>();
        timers->RPC_RequestStartTimer(0);
        timers->RPC_RequestSetTimerDuration(2, 1.0f);
        // The ordinary start method is tried as well as the requests, because client code could
        // call it directly.
        timers->StartTimerById(MatchPhaseChain::SelectingHunters);
        return 0;
    });
    // Checking at once would prove little, since a request still on its way could change the host
    // afterwards.
    room.Run(0.5);
    room.In(Host(), [&] {
        // An active index of -1 means no timer is running. Had either start got through, it would
        // be 0 or higher.
        EXPECT_EQ(hostTimers->ActiveTimerIndex(), -1);
        EXPECT_EQ(hostTimers->GetTimerDuration(2), searchBefore);
        return 0;
    });

    // The host's own running phase is not stopped by a client either.
    room.In(Host(), [&] { hostTimers->StartTimerById(MatchPhaseChain::SelectingHunters); return 0; });
    room.In(ben, [&] { ben.FindObjectOfType<TimerManager>()->RPC_RequestStopTimer(); return 0; });
    room.Run(0.5);
    EXPECT_EQ(room.In(Host(), [&] { return hostTimers->ActiveTimerIndex(); }), 0);
}

TEST_F(ForgedRequestTest, MapRequestsFromAClientChangeNothing) {
    ASSERT_TRUE(StartMatch(1, 30, 60, 0));
    room.Run(0.5);
    room.In(Phone(1), [&] {
        MapsManager* maps = MapsManager::Instance();
        // Each request would disturb a different part of what is checked below: the confirmed map,
        // the visible map, or map 0 being loaded.
        maps->RPC_RequestConfirmMap(2);
        maps->RPC_RequestUnloadMap(0);
        maps->RPC_RequestHideAllMaps();
        maps->RPC_RequestResetForLobby();
        maps->RPC_RequestLoadMap(1, true);
        return 0;
    });
    room.Run(0.5);
    // Ben's own phone is checked too, so a change made only on the sender's side would also fail.
    for (engine::World* phone : room.phones) {
        room.In(*phone, [&] {
            MapsManager* maps = MapsManager::Instance();
            EXPECT_TRUE(maps->HasConfirmedMap()) << phone->name();
            EXPECT_EQ(maps->ConfirmedMapIndex(), 0) << phone->name();
            EXPECT_EQ(maps->CurrentVisibleMapIndex(), 0) << phone->name();
            EXPECT_TRUE(maps->IsMapLoaded(0)) << phone->name();
            return 0;
        });
    }
}

TEST_F(ForgedRequestTest, ALeaveRequestNamingAnotherPlayerIsTheSendersOwnLeave) {
    const net::PlayerRef cai = RefOf("Cai");
    room.In(Phone(1), [&] {
        // The request names Cai but travels from Ben's phone. The host has to go by the sender and
        // not by the arguments.
        Phone(1).FindObjectOfType<GameplayManager>()->RPC_RequestLeaveRoom(cai, net::NetworkString<32>("Cai"));
        return 0;
    });
    room.Run(0.3);
    // Every other phone hears that Ben left, under the host's name for him.
    const std::string benLeft = room.In(Host(), [] { return GameText::Get("Gameplay_PlayerLeft", ui::RichText::Escape("Ben")); });
    const std::string caiLeft = room.In(Host(), [] { return GameText::Get("Gameplay_PlayerLeft", std::string("Cai")); });
    // Both texts are looked for on each phone: Ben's must be there and Cai's must not, so
    // announcing both players would fail too.
    for (engine::World* phone : {&Host(), &Phone(2)}) {
        auto toasts = ToastsOn(*phone);
        EXPECT_NE(std::find(toasts.begin(), toasts.end(), benLeft), toasts.end()) << phone->name();
        EXPECT_EQ(std::find(toasts.begin(), toasts.end(), caiLeft), toasts.end()) << phone->name();
    }
    // Cai's place is still a kept one: a dropped link reserves it.
    room.cloud.cloud().DropConnection(room.In(Phone(2), [&] { return room.Flow(Phone(2)).Runner()->CloudPeerId(); }));
    ASSERT_TRUE(room.RunUntil([&] { return HostCopy("Cai") && HostCopy("Cai")->IsDisconnectedForReconnect(); }, 15));
}

TEST_F(ForgedRequestTest, DurationsThatAreNotNumbersAreRefusedAndHugeOnesCut) {
    TimerManager* timers = Find<TimerManager>(Host());
    room.In(Host(), [&] {
        const float before = timers->GetTimerDuration(1);
        // NaN is not equal even to itself, so if it had been stored, the equality check below
        // would fail. Infinity must be refused outright, not cut to the maximum.
        timers->SetTimerDurationByIndex(1, std::numeric_limits<float>::quiet_NaN());
        timers->SetTimerDurationByIndex(1, std::numeric_limits<float>::infinity());
        EXPECT_EQ(timers->GetTimerDuration(1), before);
        // Finite values are limited instead of refused: 1e12 ends at the maximum and -5 at the
        // minimum.
        timers->SetTimerDurationByIndex(1, 1e12f);
        EXPECT_EQ(timers->GetTimerDuration(1), TimerManager::MaxDurationSeconds);
        timers->SetTimerDurationByIndex(1, -5);
        EXPECT_FLOAT_EQ(timers->GetTimerDuration(1), TimerManager::MinDurationSeconds);
        return 0;
    });
}

}  // namespace
}  // namespace hs
