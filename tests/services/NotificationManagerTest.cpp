/*
 * Checks when the notification manager plans its five reminders, what each contains, and when an
 * existing plan is kept or replaced. A launch is played by spawning another manager in the same
 * world, so preferences and pending notifications carry over as they would on a phone. The manager
 * asks for permission, waits for the answer, and then decides from the stored plan time. The
 * simulated clock makes dates exact, while the time of day is random and is checked by range.
 */
#include "services/NotificationManager.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/mobile/NotificationServiceHeadless.h"
#include "services/LocalTime.h"
#include "tests/services/ServicesTestWorld.h"

namespace hs {
namespace {

using namespace std::chrono;
using mobile::NotificationPermission;

// Starts each test on a fixed local morning with a recording notification service. The UTC offset
// differs from zero so that mixing up local time and UTC would shift the stored time.
class NotificationManagerTest : public ServicesTestWorld {
protected:
    NotificationManagerTest() {
        // 2026-03-10 09:15 local, two hours ahead of UTC.
        world.application().utcOffsetMinutes = 120;
        sim.clock().SetUtcUnixMilliseconds(UtcMs(2026y / March / 10, 7, 15));
        notifications = std::make_shared<mobile::NotificationServiceHeadless>();
        mobile::NotificationService::Install(world, notifications);
    }
    // Reads the given date and time as UTC, not as local time, and returns milliseconds since the
    // Unix epoch.
    static std::int64_t UtcMs(year_month_day day, int hour, int minute) {
        auto t = sys_days(day) + hours(hour) + minutes(minute);
        return duration_cast<milliseconds>(t.time_since_epoch()).count();
    }
    NotificationManager* Launch() { return Spawn<NotificationManager>("Notifications"); }
    // Moves the clock without running frames, so managers do nothing in between. A day counts
    // 86,400,000 ms, so 3 days add 259,200,000.
    void MoveDays(double daysLater) {
        sim.clock().SetUtcUnixMilliseconds(sim.clock().UtcUnixMilliseconds() +
                                           static_cast<std::int64_t>(daysLater * 86'400'000.0));
    }
    std::string StoredTime() { return world.playerPrefs().GetString(NotificationManager::KEY_LAST_SCHEDULE_TIME); }

    std::shared_ptr<mobile::NotificationServiceHeadless> notifications;
};

TEST_F(NotificationManagerTest, TheFirstLaunchPlansFiveEveningRemindersAndStoresThePlan) {
    Launch();
    StepFrames(2);
    ASSERT_EQ(notifications->Channels().size(), 1u);
    EXPECT_EQ(notifications->Channels()[0].Id, "vire_lonta_notifications");
    EXPECT_EQ(notifications->Channels()[0].Name, "Hide Lonta");
    const auto& pending = notifications->Pending();
    ASSERT_EQ(pending.size(), 5u);
    // Created outside the world just to read the default titles and messages.
    NotificationManager defaults;
    // Messages are expected in list order, but titles are picked at random, so a title need only
    // be one of the defaults.
    std::set<std::string> titles(defaults.titles.begin(), defaults.titles.end());
    const local_days today = local_days(2026y / March / 10);
    // Days after the launch date: 10 March gives reminders on 11, 12, 14, 17 and 22 March.
    const int offsets[] = {1, 2, 4, 7, 12};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const auto& n = pending[i].Notification;
        EXPECT_EQ(pending[i].ChannelId, "vire_lonta_notifications");
        EXPECT_EQ(n.Text, defaults.messages[i]);
        EXPECT_TRUE(titles.count(n.Title));
        EXPECT_EQ(n.SmallIcon, "notif_icon");
        EXPECT_EQ(n.LargeIcon, "large_icon");
        EXPECT_TRUE(n.ShouldAutoCancel);
        EXPECT_FALSE(n.Repeats);
        local_days day = floor<days>(n.FireTime);
        EXPECT_EQ(day, today + days(offsets[i]));
        // What is left after removing whole days is the time of day. Hours 18 to 21 allow anything
        // from 18:00 to 21:59, in whole minutes.
        hh_mm_ss<seconds> at(n.FireTime - day);
        EXPECT_GE(at.hours().count(), 18);
        EXPECT_LE(at.hours().count(), 21);
        EXPECT_EQ(at.seconds().count(), 0);
    }
    EXPECT_EQ(world.playerPrefs().GetInt(NotificationManager::KEY_HAS_SCHEDULED), 1);
    auto ticks = LocalTime::ParseTicks(StoredTime());
    ASSERT_TRUE(ticks);
    EXPECT_EQ(LocalTime::Format(LocalTime::FromTicks(*ticks)), "2026-03-10 09:15:00") << "local time round trip";
    // The expected text ends after the date because the time that follows is random.
    EXPECT_TRUE(capture.Contains("Scheduled Hide Lonta notification for: 2026-03-11 "));
}

TEST_F(NotificationManagerTest, TimesOfDayAndTitlesSpreadOverTheirWholeRange) {
    NotificationManager* manager = Launch();
    std::set<int> hours, minutes;
    // With 60 possible minutes, 2000 draws give each about 33 hits if they are spread evenly, so a
    // missing value points to a wrong range and not to bad luck.
    for (int i = 0; i < 2000; ++i) {
        local_seconds t = manager->GetRandomEveningTime(local_days(2026y / March / 11));
        hh_mm_ss<seconds> at(t - local_days(2026y / March / 11));
        hours.insert(static_cast<int>(at.hours().count()));
        minutes.insert(static_cast<int>(at.minutes().count()));
    }
    EXPECT_EQ(hours, (std::set<int>{18, 19, 20, 21}));
    EXPECT_EQ(minutes.size(), 60u);
}

TEST_F(NotificationManagerTest, ShouldRescheduleByTheStoredPlanTime) {
    // Simulated time stands still while no frames are stepped, so the stored values keep their
    // exact distance from now through the loop.
    const std::int64_t now = LocalTime::ToTicks(LocalTime::Now());
    const std::int64_t day = LocalTime::TicksPerDay;
    struct Case {
        std::string name;
        std::optional<std::string> stored;
        bool reschedule;
    };
    // The limit of eight days is inclusive: exactly 8 days asks for a new plan, 8 days less a
    // hundredth (7.99) does not. A future time has a negative age and therefore keeps the plan.
    // Text that is not entirely a number, or a number outside the calendar, counts as no stored
    // time.
    const std::vector<Case> cases = {
        {"absent", std::nullopt, true},
        {"year 1", "0", true},
        {"3 days ago", std::to_string(now - 3 * day), false},
        {"exactly 8 days ago", std::to_string(now - 8 * day), true},
        {"7.99 days ago", std::to_string(now - 8 * day + day / 100), false},
        {"not a number", "abc", true},
        {"trailing text", std::to_string(now) + "x", true},
        {"a future time", std::to_string(now + 2 * day), false},
        {"negative", "-5", true},
        {"past year 9999", "3155378976000000000", true},
        {"beyond 64 bits", "99999999999999999999999", true},
    };
    // No frame is stepped afterwards. One manager serves all cases because ShouldReschedule reads
    // the preference anew at each call.
    NotificationManager* manager = Launch();
    for (const Case& c : cases) {
        if (c.stored)
            world.playerPrefs().SetString(NotificationManager::KEY_LAST_SCHEDULE_TIME, *c.stored);
        else
            world.playerPrefs().DeleteKey(NotificationManager::KEY_LAST_SCHEDULE_TIME);
        EXPECT_EQ(manager->ShouldReschedule(), c.reschedule) << c.name;
    }
}

TEST_F(NotificationManagerTest, ALaunchWithinEightDaysLeavesThePlanAndALaterOneReplacesIt) {
    Launch();
    StepFrames(2);
    std::string firstPlan = StoredTime();
    auto firstTimes = notifications->Pending();

    MoveDays(3);
    Launch();
    StepFrames(2);
    EXPECT_EQ(StoredTime(), firstPlan);
    EXPECT_EQ(notifications->Pending().size(), 5u);
    // The count alone would also be five after a replacement; the unchanged id shows that the old
    // notification is still there.
    EXPECT_EQ(notifications->Pending()[0].Id, firstTimes[0].Id) << "untouched";

    // 3 + 5 days reach the limit exactly.
    MoveDays(5);  // 8 days after the plan
    // Remembers where the third launch begins, so that the calls of the first two are left out of
    // the comparison.
    std::size_t callsBefore = notifications->Calls().size();
    Launch();
    StepFrames(2);
    EXPECT_NE(StoredTime(), firstPlan);
    std::vector<std::string> calls(notifications->Calls().begin() + static_cast<long>(callsBefore),
                                   notifications->Calls().end());
    // Cancelling has to come before the five new schedules: without it the old reminders would
    // remain beside them, and after them it would wipe out the new plan.
    EXPECT_EQ(calls, (std::vector<std::string>{"RegisterChannel", "RequestPermission", "CancelAllScheduled", "Schedule",
                                               "Schedule", "Schedule", "Schedule", "Schedule"}));
    // The new plan counts from its own launch day: 10 March plus 8 is 18 March, and the first
    // reminder comes one day later.
    EXPECT_EQ(floor<days>(notifications->Pending()[0].Notification.FireTime), local_days(2026y / March / 19));
}

TEST_F(NotificationManagerTest, AStoredTimeOutsideTheCalendarGivesANewPlan) {
    // Both keys are set, so the manager finds what looks like an earlier plan and has to reject it
    // by its time.
    world.playerPrefs().SetInt(NotificationManager::KEY_HAS_SCHEDULED, 1);
    world.playerPrefs().SetString(NotificationManager::KEY_LAST_SCHEDULE_TIME, "-1");
    Launch();
    StepFrames(2);
    EXPECT_EQ(notifications->Pending().size(), 5u);
    // The unusable value has been replaced by one that can be read at the next launch.
    EXPECT_TRUE(LocalTime::ParseTicks(StoredTime()));
}

TEST_F(NotificationManagerTest, ThePlanWaitsForAPendingPermissionAndNeedsItGranted) {
    notifications->permission = NotificationPermission::RequestPending;
    Launch();
    StepFrames(5);
    EXPECT_TRUE(notifications->Pending().empty());
    notifications->permission = NotificationPermission::Allowed;
    // One frame is enough because the waiting manager looks at the permission again as frames
    // pass; no new launch is needed.
    StepFrames(1);
    EXPECT_EQ(notifications->Pending().size(), 5u);

    for (NotificationPermission refused : {NotificationPermission::Denied, NotificationPermission::DeniedDontAskAgain,
                                           NotificationPermission::NotificationsBlockedForApp}) {
        SCOPED_TRACE(mobile::ToString(refused));
        // The granted part above left a stored plan and five pending reminders. Both must go, or
        // the checks below would see old data.
        world.playerPrefs().DeleteAll();
        notifications->CancelAllScheduled();
        notifications->permission = refused;
        capture.Clear();
        Launch();
        StepFrames(2);
        EXPECT_TRUE(notifications->Pending().empty());
        // A refused launch leaves no mark of a plan, since nothing was scheduled.
        EXPECT_FALSE(world.playerPrefs().HasKey(NotificationManager::KEY_HAS_SCHEDULED));
        EXPECT_TRUE(capture.Contains(std::string("Android notification permission denied or unavailable: ") +
                                     mobile::ToString(refused)));
    }
}

}  // namespace
}  // namespace hs
