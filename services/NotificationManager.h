/*
 * Holds the data of the reminder plan (hours, offsets, texts, channel and preference keys) beside
 * the steps that use it. The private coroutine waits for the permission, then the check decides
 * and the planner schedules one reminder per offset.
 */
#pragma once

#include <array>
#include <chrono>
#include <string>
#include <string_view>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Coroutine.h"

namespace hs {

// Plans five evening reminders on the days after the game was played, once
// the notification permission is granted, and plans them again at most
// every 8 days. Each created copy stays across scene loads.
class NotificationManager : public engine::Behaviour {
public:
    // Changing either key makes existing installs look unplanned, so their next permitted start
    // replaces the plan.
    static constexpr std::string_view KEY_HAS_SCHEDULED = "VireLonta_HasScheduledNotifications";
    static constexpr std::string_view KEY_LAST_SCHEDULE_TIME = "VireLonta_LastScheduleTime";
    static constexpr int MIN_NOTIFICATION_HOUR = 18;
    static constexpr int MAX_NOTIFICATION_HOUR = 21;
    static constexpr int RESCHEDULE_AFTER_DAYS = 8;
    // Used both to register the channel and to schedule on it, so the two must stay the same text.
    static constexpr std::string_view ANDROID_CHANNEL_ID = "vire_lonta_notifications";
    static constexpr std::string_view ANDROID_CHANNEL_NAME = "Hide Lonta";
    static constexpr std::string_view ANDROID_CHANNEL_DESCRIPTION = "Game reminders from Hide Lonta";
    // Entry i goes with messages[i], so both need the same length. The last offset lies beyond
    // RESCHEDULE_AFTER_DAYS, so a renewal on day 8 cancels the day 12 reminder before it fires.
    static constexpr std::array<int, 5> DayOffsets = {1, 2, 4, 7, 12};

    std::array<std::string, 5> titles = {"Time to Blend In!", "Hide Lonta Is Waiting", "Can You Hide Better?",
                                         "Back to the Lonta!", "New Round, New Colors!"};
    std::array<std::string, 5> messages = {"Jump back in and blend with the crowd!",
                                           "Your next hiding challenge is ready.",
                                           "Can you paint, blend, and survive another round?",
                                           "The lonta is not over yet. Come back and play!",
                                           "A new colorful challenge is waiting for you."};

    // Does not check the permission itself; PermissionAndPlan calls it after Allowed.
    void CheckAndScheduleNotifications();
    bool ShouldReschedule() const;
    void ScheduleNotificationsAtLocalTime();
    std::chrono::local_seconds GetRandomEveningTime(std::chrono::local_days day);
    void ScheduleNotification(int messageIndex, std::chrono::local_seconds fireTime);
    void RegisterAndroidChannel();

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Coroutine PermissionAndPlan();
};

}  // namespace hs
