/*
 * Records notification calls in memory instead of reaching a device, so the calls, channels and
 * pending list can be read back afterwards. A permission request is a live view of the service,
 * not a snapshot.
 */
#include "platform/mobile/NotificationServiceHeadless.h"

namespace hs::mobile {
namespace {

class HeadlessRequest final : public NotificationPermissionRequest {
public:
    // Holds only a reference, so the request must not outlive the service that made it.
    explicit HeadlessRequest(const NotificationServiceHeadless& service) : service_(service) {}
    NotificationPermission Status() const override { return service_.permission; }

private:
    const NotificationServiceHeadless& service_;
};

}  // namespace

void NotificationServiceHeadless::RegisterChannel(const NotificationChannel& channel) {
    calls_.push_back("RegisterChannel");
    channels_.push_back(channel);
}

std::shared_ptr<NotificationPermissionRequest> NotificationServiceHeadless::RequestPermission() {
    calls_.push_back("RequestPermission");
    ++requests_;
    return std::make_shared<HeadlessRequest>(*this);
}

void NotificationServiceHeadless::CancelAllScheduled() {
    calls_.push_back("CancelAllScheduled");
    pending_.clear();
}

int NotificationServiceHeadless::Schedule(const LocalNotification& notification, const std::string& channelId) {
    calls_.push_back("Schedule");
    // The id is stored before it advances: the first call stores and returns 1, the next 2.
    // Cancelling does not reset the counter.
    pending_.push_back({nextId_, notification, channelId});
    return nextId_++;
}

}  // namespace hs::mobile
