/*
 * Gives the permission states their text names and connects notification services to Worlds
 * through the shared slot helpers.
 */
#include "platform/mobile/NotificationService.h"

#include "platform/mobile/ServiceSlot.h"

namespace hs::mobile {

const char* ToString(NotificationPermission status) {
    switch (status) {
        case NotificationPermission::NotRequested: return "NotRequested";
        case NotificationPermission::Allowed: return "Allowed";
        case NotificationPermission::Denied: return "Denied";
        case NotificationPermission::DeniedDontAskAgain: return "DeniedDontAskAgain";
        case NotificationPermission::RequestPending: return "RequestPending";
        case NotificationPermission::NotificationsBlockedForApp: return "NotificationsBlockedForApp";
    }
    // A number outside the enum gives an empty string, never null.
    return "";
}

NotificationService* NotificationService::Of(engine::World& world) { return ServiceOf<NotificationService>(world); }

void NotificationService::Install(engine::World& world, std::shared_ptr<NotificationService> service) {
    // A pointer to a derived service has already become a NotificationService pointer here,
    // matching the type that Of looks up.
    InstallService(world, std::move(service));
}

}  // namespace hs::mobile
