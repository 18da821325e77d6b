/*
 * Keeps a World's share service in the slot for its type; installing again replaces the one held
 * there.
 */
#include "platform/mobile/ShareService.h"

#include "platform/mobile/ServiceSlot.h"

namespace hs::mobile {

ShareService* ShareService::Of(engine::World& world) { return ServiceOf<ShareService>(world); }

void ShareService::Install(engine::World& world, std::shared_ptr<ShareService> service) {
    InstallService(world, std::move(service));
}

}  // namespace hs::mobile
