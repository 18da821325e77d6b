#include "scenes/GameWorld.h"

#include <cstdlib>
#include <utility>

#include "platform/locale/LocalizationSettings.h"
#include "rooms/FirebaseBootstrap.h"
#include "scenes/GameScenes.h"

namespace hs {

void GameWorld::Prepare(engine::World& world, std::shared_ptr<mobile::IdentityService> identity,
                        const std::filesystem::path& assetsDirectory) {
    engine::WorldScope scope(world);
    FirebaseBootstrap::Install(std::move(identity));
    locale::LocalizationSettings::Of(world).LoadTableFile(assetsDirectory / "Runtime_Text.json");
    GameScenes::Register(world);
}

std::filesystem::path GameWorld::DefaultAssetsDirectory() {
    const char* dir = std::getenv("HS_ASSETS_DIR");
    return dir && *dir ? std::filesystem::path(dir) : std::filesystem::path(HS_DEFAULT_ASSETS_DIR);
}

}  // namespace hs
