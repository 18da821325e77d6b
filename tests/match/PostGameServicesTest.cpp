#include <map>
#include <string>

#include "tests/match/MatchFixture.h"

namespace hs {
namespace {

// What each phone asks of its app services when a round returns to the lobby.
class PostGameServicesTest : public MatchFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(Open({"Ava", "Ben"}));
        for (engine::World* phone : room.phones) {
            services[phone] = InstallServices(*phone);
            room.In(*phone, [&] {
                phone->FindObjectOfType<GameResultManager>()->ReturnedToLobby.AddListener(
                    [this, phone] { ++returns[phone]; });
                return 0;
            });
        }
        // The mediation starts and loads its interstitial.
        room.Run(1.5);
        for (engine::World* phone : room.phones)
            ASSERT_TRUE(room.In(*phone, [&] { return AdsController::Instance()->adsMediation->init; }));
    }

    // A short round the hiders outlast, until every phone is back.
    void PlayRound(int round) {
        ASSERT_TRUE(StartMatch(1, 1, 1));
        ASSERT_TRUE(room.RunUntil(
            [&] {
                for (engine::World* phone : room.phones)
                    if (returns[phone] < round) return false;
                return StateOn(Host()) == GameState::Lobby;
            },
            30));
        room.Run(1.5);  // the review flow answers
    }

    int Completed(engine::World& phone) {
        return room.In(phone, [&] { return phone.playerPrefs().GetInt(GameResultManager::CompletedGamesCountKey); });
    }
    int Suppressed(std::size_t phone) {
        return room.logs[phone]->Count(LogLevel::Warning, "[Ads] Suppressed an interstitial because a Fusion room is active.");
    }

    std::map<engine::World*, PhoneServices> services;
    std::map<engine::World*, int> returns;
};

TEST_F(PostGameServicesTest, TheFirstGameAsksForAReviewAndNoRoundEndShowsAnAd) {
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        PlayRound(round);
        for (std::size_t i = 0; i < room.phones.size(); ++i) {
            engine::World& phone = *room.phones[i];
            SCOPED_TRACE(phone.name());
            EXPECT_EQ(Completed(phone), round);
            EXPECT_EQ(services[&phone].store->Requests(), 1);
            // Asked once per round, and declined while the room is live.
            EXPECT_EQ(Suppressed(i), round);
            EXPECT_EQ(services[&phone].ads->CountOf("Show(INTER)"), 0);
        }
    }
}

}  // namespace
}  // namespace hs
