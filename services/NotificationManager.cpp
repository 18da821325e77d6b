/*
 * Asks for the notification permission and then plans a set of local reminders. Start launches
 * PermissionAndPlan, which waits for the answer and calls CheckAndScheduleNotifications. That
 * method uses two preference entries to decide whether a new plan is due, and
 * ScheduleNotificationsAtLocalTime replaces the old plan with one reminder per day offset.
 */
#include "services/NotificationManager.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/engine/World.h"
#include "platform/mobile/NotificationService.h"
#include "services/LocalTime.h"

namespace hs {
namespace {

mobile::NotificationService* Service() { return mobile::NotificationService::Of(engine::World::Current()); }

}  // namespace

void NotificationManager::Awake() { engine::DontDestroyOnLoad(gameObject()); }

void NotificationManager::Start() { StartCoroutine(PermissionAndPlan()); }

engine::Coroutine NotificationManager::PermissionAndPlan() {
    mobile::NotificationService* service = Service();
    if (!service) co_return;
    // Comes before any planning, because ScheduleNotification names this channel when it hands
    // over a reminder.
    RegisterAndroidChannel();
    auto request = service->RequestPermission();
    while (true) {
        mobile::NotificationPermission status = request->Status();
        if (status == mobile::NotificationPermission::Allowed) {
            CheckAndScheduleNotifications();
            co_return;
        }
        if (status != mobile::NotificationPermission::RequestPending) {
            Log::Info(std::string("Android notification permission denied or unavailable: ") +
                      mobile::ToString(status));
            co_return;
        }
        // Gives control back between two looks at the status; without it the loop would spin while
        // the player is still deciding.
        co_yield nullptr;
    }
}

void NotificationManager::RegisterAndroidChannel() {
    if (auto* service = Service())
        service->RegisterChannel({std::string(ANDROID_CHANNEL_ID), std::string(ANDROID_CHANNEL_NAME),
                                  std::string(ANDROID_CHANNEL_DESCRIPTION), mobile::NotificationImportance::Default});
}

void NotificationManager::CheckAndScheduleNotifications() {
    engine::PlayerPrefs& prefs = world().playerPrefs();
    // A first run has no flag and plans at once; later runs plan only when ShouldReschedule
    // agrees.
    if (prefs.GetInt(KEY_HAS_SCHEDULED, 0) == 1 && !ShouldReschedule()) return;
    ScheduleNotificationsAtLocalTime();
    prefs.SetInt(KEY_HAS_SCHEDULED, 1);
    prefs.SetString(KEY_LAST_SCHEDULE_TIME, std::to_string(LocalTime::ToTicks(LocalTime::Now())));
    prefs.Save();
}

bool NotificationManager::ShouldReschedule() const {
    std::string stored = world().playerPrefs().GetString(KEY_LAST_SCHEDULE_TIME, "0");
    // Not a number, or a count outside the calendar: no valid plan time.
    std::optional<std::int64_t> last = LocalTime::ParseTicks(stored);
    if (!last) return true;
    // Counts elapsed time in fractions of a day, not calendar days: 7 days and 12 hours give 7.5
    // and keep the plan, exactly 8 days renew it. A missing entry reads as "0", which is centuries
    // back and also renews it.
    double elapsedDays =
        static_cast<double>(LocalTime::ToTicks(LocalTime::Now()) - *last) / static_cast<double>(LocalTime::TicksPerDay);
    return elapsedDays >= RESCHEDULE_AFTER_DAYS;
}

void NotificationManager::ScheduleNotificationsAtLocalTime() {
    // Clears the earlier plan first, so reminders still pending from it do not fire beside the new
    // ones.
    if (auto* service = Service()) service->CancelAllScheduled();
    // Cut to the start of the day so the offsets count calendar days: on 10 March, offsets 1 and
    // 12 give 11 and 22 March, whatever the hour now.
    auto today = std::chrono::floor<std::chrono::days>(LocalTime::Now());
    for (std::size_t i = 0; i < DayOffsets.size(); ++i)
        ScheduleNotification(static_cast<int>(i), GetRandomEveningTime(today + std::chrono::days(DayOffsets[i])));
}

std::chrono::local_seconds NotificationManager::GetRandomEveningTime(std::chrono::local_days day) {
    // The upper bound is left out of the draw, hence the + 1: hours 18 to 21 can come up, and with
    // the minutes the latest time is 21:59.
    int hour = world().random().Range(MIN_NOTIFICATION_HOUR, MAX_NOTIFICATION_HOUR + 1);
    int minute = world().random().Range(0, 60);
    return day + std::chrono::hours(hour) + std::chrono::minutes(minute);
}

void NotificationManager::ScheduleNotification(int messageIndex, std::chrono::local_seconds fireTime) {
    mobile::NotificationService* service = Service();
    if (!service) return;
    mobile::LocalNotification notification;
    notification.Title = titles[static_cast<std::size_t>(world().random().Range(0, static_cast<int>(titles.size())))];
    // The text follows the position in the plan, while the title is drawn at random. The clamp
    // keeps an index from outside within the five messages.
    notification.Text = messages[static_cast<std::size_t>(std::clamp(messageIndex, 0, 4))];
    notification.SmallIcon = "notif_icon";
    notification.LargeIcon = "large_icon";
    notification.FireTime = fireTime;
    notification.ShouldAutoCancel = true;
    notification.Repeats = false;
    service->Schedule(notification, std::string(ANDROID_CHANNEL_ID));
    Log::Info("Scheduled Hide Lonta notification for: " + LocalTime::Format(fireTime));
}

}  // namespace hs
