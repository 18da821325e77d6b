#pragma once

#include <filesystem>
#include <memory>

#include "platform/engine/World.h"
#include "platform/mobile/IdentityService.h"

namespace hs {

// What a World needs before its first scene: the identity service it signs
// in with, the string table and the game's scenes.
class GameWorld {
public:
    static void Prepare(engine::World& world, std::shared_ptr<mobile::IdentityService> identity,
                        const std::filesystem::path& assetsDirectory = DefaultAssetsDirectory());

    // HS_ASSETS_DIR when set, else the source tree's assets/.
    static std::filesystem::path DefaultAssetsDirectory();
};

}  // namespace hs
