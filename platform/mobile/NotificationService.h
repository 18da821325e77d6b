#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace hs::engine {
class World;
}

namespace hs::mobile {

enum class NotificationImportance { Low, Default, High };

struct NotificationChannel {
    std::string Id;
    std::string Name;
    std::string Description;
    NotificationImportance Importance = NotificationImportance::Default;
};

struct LocalNotification {
    std::string Title;
    std::string Text;
    std::string SmallIcon;
    std::string LargeIcon;
    std::chrono::local_seconds FireTime{};  // the phone's local date and time
    bool ShouldAutoCancel = true;
    bool Repeats = false;
};

enum class NotificationPermission {
    NotRequested,
    Allowed,
    Denied,
    DeniedDontAskAgain,
    RequestPending,
    NotificationsBlockedForApp,
};
const char* ToString(NotificationPermission status);

// A request for the right to post notifications; its status is polled.
class NotificationPermissionRequest {
public:
    virtual ~NotificationPermissionRequest() = default;
    virtual NotificationPermission Status() const = 0;
};

// Local notifications as the game uses them.
class NotificationService {
public:
    virtual ~NotificationService() = default;

    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    virtual std::shared_ptr<NotificationPermissionRequest> RequestPermission() = 0;
    virtual void CancelAllScheduled() = 0;
    // The id of the scheduled notification.
    virtual int Schedule(const LocalNotification& notification, const std::string& channelId) = 0;

    static NotificationService* Of(engine::World& world);
    static void Install(engine::World& world, std::shared_ptr<NotificationService> service);
};

}  // namespace hs::mobile
