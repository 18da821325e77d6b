#include "scenes/GameWorld.h"

#include <utility>

#include "camouflage/Scripts/Rendering/TransparentIntersectionDepthFeature.h"
#include "foundation/ArabicLocalizedTMPTextInstaller.h"
#include "foundation/AssetsDirectory.h"
#include "foundation/SavedLocaleStartupSelector.h"
#include "platform/locale/LocalizationSettings.h"
#include "platform/render/Shader.h"
#include "rooms/FirebaseBootstrap.h"
#include "scenes/GameLayers.h"
#include "scenes/GameScenes.h"
#include "scenes/MapTemplates.h"

namespace hs {

void GameWorld::Prepare(engine::World& world, std::shared_ptr<mobile::IdentityService> identity,
                        const std::filesystem::path& assetsDirectory, std::string deviceLanguage) {
    engine::WorldScope scope(world);
    FirebaseBootstrap::Install(std::move(identity));

    auto& localization = locale::LocalizationSettings::Of(world);
    localization.LoadTableFile(assetsDirectory / "Runtime_Text.json");
    localization.OfferTableLocales();
    // The player's saved choice first, then the phone's language, then English.
    localization.StartupSelectors() = {
        std::make_shared<SavedLocaleStartupSelector>(),
        std::make_shared<locale::SystemLocaleSelector>(std::move(deviceLanguage)),
        std::make_shared<locale::SpecificLocaleSelector>(localization.fallbackLocaleCode),
    };
    localization.GetInitializationOperation();
    // Every localised label of every scene loaded from now on gets its
    // right-to-left display form.
    ArabicLocalizedTMPTextInstaller::Initialize();

    MapTemplates::Of(world) = MapTemplates::LoadDirectory(assetsDirectory / "maps");
    GameLayers::Register(world);
    // The intersection effects' depth pass finds its shader by name.
    render::Shader::Register(Rendering::TransparentIntersectionDepthFeature::DepthShaderName, {});
    GameScenes::Register(world);
    // A phone has a screen: cameras and the UI measure against it.
    if (world.input().screenWidth() <= 0 || world.input().screenHeight() <= 0)
        world.input().SetScreen(PhoneScreenWidth, PhoneScreenHeight);
}

std::filesystem::path GameWorld::DefaultAssetsDirectory() { return hs::DefaultAssetsDirectory(); }

}  // namespace hs
