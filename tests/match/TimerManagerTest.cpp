/*
 * Starts timers on the host of a simulated three-phone match and checks what the phones then show,
 * play and raise as events. SetUp puts the same "Drill" timer into each phone's TimerManager and
 * ties its events and display objects to an entry in displays, keyed by the phone's name. Tests
 * act through the host, let simulated time pass with room.Run so that the change can reach the
 * other phones, and then read those entries. The short extra fractions of a second in the waits
 * leave room for that delivery.
 */
#include <gtest/gtest.h>

#include "foundation/AudioManager.h"
#include "foundation/GameText.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "tests/match/MatchFixture.h"

namespace hs {
namespace {

TEST(TimerTextTest, SecondsLeftAreShownPlainUpToAMinuteThenAsMinutesAndSeconds) {
    // The switch lies just above 60: 60 is still printed plain as "60", while 61 is 1 * 60 + 1 and
    // becomes "01:01". Plain values get no leading zero.
    const std::pair<int, const char*> cases[] = {{61, "01:01"}, {600, "10:00"}, {60, "60"}, {9, "9"}, {1, "1"}, {0, "0"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(TimerManager::FormatSeconds(seconds), text) << seconds;
}

// Three phones; every phone's list gets the same extra timer, "Drill",
// that nothing in the match chain listens to, and a display.
class TimerManagerTest : public MatchFixture {
protected:
    // Widgets and event counts of one phone. The counters are raised by listeners on that phone's
    // own timer, so they show what arrived there and not what the host sent.
    struct Display {
        ui::Label* text = nullptr;
        ui::Label* hint = nullptr;
        ui::Image* fill = nullptr;
        int starts = 0;
        int ends = 0;
    };

    void SetUp() override {
        ASSERT_TRUE(Open({"Ava", "Ben", "Cai"}));
        for (engine::World* phone : room.phones) {
            room.In(*phone, [&] {
                TimerManager* timers = phone->FindObjectOfType<TimerManager>(true);
                TimerManager::TimerData& drill = timers->timers.emplace_back();
                drill.timerId = "Drill";
                drill.duration = 15;
                drill.timerHintHider = "Gameplay_HideTime";
                drill.timerHintHunter = "Gameplay_HuntersComing";
                // References to std::map elements stay valid while later phones are inserted, so
                // the listeners below can keep d after this pass of the loop.
                Display& d = displays[phone->name()];
                drill.onTimerStart.AddListener([&d] { ++d.starts; });
                drill.onTimerFinished.AddListener([&d] { ++d.ends; });
                d.text = phone->CreateGameObject("TimerText")->AddComponent<ui::Label>();
                d.hint = phone->CreateGameObject("TimerHint")->AddComponent<ui::Label>();
                d.fill = phone->CreateGameObject("TimerFill")->AddComponent<ui::Image>();
                timers->timerText = d.text;
                timers->timerHint = d.hint;
                timers->timerSlider = d.fill;
                return 0;
            });
        }
        hostTimers = Find<TimerManager>(Host());
    }

    void Start(const std::string& id) { room.In(Host(), [&] { hostTimers->StartTimerById(id); return 0; }); }

    // Gives a copy of the sounds played so far, and an empty list when the id has no audio source
    // or a null one, so callers can count without checking first.
    std::deque<media::AudioSource::OneShot> Played(engine::World& world, const char* id) {
        return room.In(world, [&] {
            auto* audio = AudioManager::Instance();
            auto it = audio->audioSources.find(id);
            return it != audio->audioSources.end() && it->second ? it->second->oneShotsPlayed()
                                                                  : std::deque<media::AudioSource::OneShot>{};
        });
    }

    std::map<std::string, Display> displays;
    TimerManager* hostTimers = nullptr;
};

TEST_F(TimerManagerTest, AStartAndItsEndReachEveryPhoneOnce) {
    Start("Drill");
    room.Run(0.2);
    for (engine::World* phone : room.phones) EXPECT_EQ(displays[phone->name()].starts, 1) << phone->name();
    // 0.2 + 15.2 = 15.4 seconds since the start, just past the 15 second duration.
    room.Run(15.2);
    for (engine::World* phone : room.phones) {
        EXPECT_EQ(displays[phone->name()].ends, 1) << phone->name();
        // FormatSeconds(0) gives "0", so "00:00" shows that the end of a run writes its own text.
        EXPECT_EQ(displays[phone->name()].text->text(), "00:00") << phone->name();
        EXPECT_EQ(displays[phone->name()].fill->fillAmount(), 0) << phone->name();
    }
}

TEST_F(TimerManagerTest, ARestartOrAStopEndsARunWithoutItsEndEvent) {
    Start("Drill");
    room.Run(5);
    Start("Drill");  // replaces the run
    // 5 + 12 = 17 seconds after the first start, when the replaced run would have ended, but only
    // 12 of 15 into the second.
    room.Run(12);
    for (engine::World* phone : room.phones) EXPECT_EQ(displays[phone->name()].ends, 0) << phone->name();
    room.In(Host(), [&] { hostTimers->StopCurrentTimer(); return 0; });
    // Takes the second run to 17 seconds, past its own expiry, so an end event that survived the
    // stop would show up here.
    room.Run(5);
    for (engine::World* phone : room.phones) {
        EXPECT_EQ(displays[phone->name()].starts, 2) << phone->name();
        EXPECT_EQ(displays[phone->name()].ends, 0) << phone->name();
    }
}

TEST_F(TimerManagerTest, ANewDurationLeavesTheRunningExpiryAndAppliesAtTheNextStart) {
    Start("Drill");
    room.Run(1);
    room.In(Host(), [&] { hostTimers->SetTimerDurationById("Drill", 30); return 0; });
    // 1 + 14.5 = 15.5 seconds: the run has ended on its old 15 seconds, though the duration was
    // already 30.
    room.Run(14.5);
    EXPECT_EQ(displays["Ben"].ends, 1);
    Start("Drill");
    room.Run(0.3);
    // About 29.7 seconds are left, so the display rounds up to the whole second.
    EXPECT_EQ(displays["Ben"].text->text(), "30");
}

TEST_F(TimerManagerTest, TheClientsDisplayCountsDownWithOneTickOrTackASecond) {
    Start("Drill");
    room.Run(0.2);
    EXPECT_EQ(displays["Ben"].text->text(), "15");
    // With 0.2 of 15 seconds gone, about 0.987 of the bar should remain.
    EXPECT_GT(displays["Ben"].fill->fillAmount(), 0.95f);
    room.Run(15.2);
    const auto ticks = Played(Phone(1), "Tick");
    const auto tacks = Played(Phone(1), "Tack");
    // Fifteen seconds: a tick at 15, a tack at 14, ... a tick at 1.
    EXPECT_EQ(ticks.size(), 8u);
    EXPECT_EQ(tacks.size(), 7u);
    // front() and back() on an empty deque are undefined, so the test has to stop here if nothing
    // played.
    ASSERT_FALSE(ticks.empty());
    EXPECT_FLOAT_EQ(ticks.front().volumeScale, 0.8f);
    EXPECT_FLOAT_EQ(ticks.back().volumeScale, 1.0f);
}

TEST_F(TimerManagerTest, TheHintFollowsTheLocalPlayersRole) {
    // Ava keeps the role she started with and gets the hider text, Ben becomes a hunter, and Cai
    // as a spectator gets no hint. The roles are set before the timer starts, so they are in place
    // when the hint is chosen.
    room.In(Host(), [&] {
        HostCopy("Ben")->TrySetPlayerEnsemble(PlayerEnsemble::Hunter);
        HostCopy("Cai")->TrySetSpectator();
        return 0;
    });
    Start("Drill");
    room.Run(0.3);
    const std::string hider = room.In(Host(), [] { return GameText::Get("Gameplay_HideTime"); });
    const std::string hunter = room.In(Host(), [] { return GameText::Get("Gameplay_HuntersComing"); });
    EXPECT_EQ(displays["Ava"].hint->text(), hider);
    EXPECT_EQ(displays["Ben"].hint->text(), hunter);
    EXPECT_EQ(displays["Cai"].hint->text(), "");
}

}  // namespace
}  // namespace hs
