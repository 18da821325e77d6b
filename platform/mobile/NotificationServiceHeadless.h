#pragma once

#include <string>
#include <vector>

#include "platform/mobile/NotificationService.h"

namespace hs::mobile {

// Local notifications without a device: it records channels, permission
// requests, cancellations and the notifications scheduled. The permission
// answer is set by the test (pending until it says otherwise, if it wants).
class NotificationServiceHeadless final : public NotificationService {
public:
    struct Scheduled {
        int Id;
        LocalNotification Notification;
        std::string ChannelId;
    };

    // What every request reports, read at each poll.
    NotificationPermission permission = NotificationPermission::Allowed;

    void RegisterChannel(const NotificationChannel& channel) override;
    std::shared_ptr<NotificationPermissionRequest> RequestPermission() override;
    void CancelAllScheduled() override;
    int Schedule(const LocalNotification& notification, const std::string& channelId) override;

    // "RegisterChannel", "RequestPermission", "CancelAllScheduled", "Schedule", in order.
    const std::vector<std::string>& Calls() const { return calls_; }
    const std::vector<NotificationChannel>& Channels() const { return channels_; }
    // What is scheduled now (a cancel-all empties it).
    const std::vector<Scheduled>& Pending() const { return pending_; }
    int PermissionRequests() const { return requests_; }

private:
    std::vector<std::string> calls_;
    std::vector<NotificationChannel> channels_;
    std::vector<Scheduled> pending_;
    int requests_ = 0;
    int nextId_ = 1;
};

}  // namespace hs::mobile
