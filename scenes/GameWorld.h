#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/World.h"
#include "platform/mobile/IdentityService.h"

namespace hs {

// What a World needs before its first scene: the identity service it signs
// in with, the string table with its languages and start-up choice, and the
// game's scenes, and a phone's screen when the device side gave none.
class GameWorld {
public:
    static constexpr int PhoneScreenWidth = 1920;
    static constexpr int PhoneScreenHeight = 1080;

    // `deviceLanguage` is the phone's language code, asked when the player
    // has not chosen one yet.
    static void Prepare(engine::World& world, std::shared_ptr<mobile::IdentityService> identity,
                        const std::filesystem::path& assetsDirectory = DefaultAssetsDirectory(),
                        std::string deviceLanguage = "en");

    // See hs::DefaultAssetsDirectory.
    static std::filesystem::path DefaultAssetsDirectory();
};

}  // namespace hs
