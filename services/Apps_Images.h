#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/engine/Coroutine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/mobile/ImageDecoder.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "services/ServerStateReceiver.h"

namespace hs {

// A promoted app's picture, downloaded once per run. Headless sprites are
// named: a downloaded one is named by its address.
struct PromotionSprite {
    std::string name;
    std::shared_ptr<const mobile::DecodedImage> picture;
};

// The cross-promotion panel: three tiles of other apps and a featured tile,
// filled from the remote configuration; the pictures are downloaded once
// per run and kept.
class Apps_Images : public CachedServerStateReceiver {
public:
    engine::Ref<engine::GameObject> moreGamesPanel;
    engine::Ref<engine::GameObject> featuredGame;
    std::array<engine::Ref<ui::Image>, 3> apps;       // app1 .. app3
    std::array<engine::Ref<ui::Label>, 3> appNames;   // app1_name .. app3_name
    engine::Ref<ui::Image> featured_app;
    engine::Ref<ui::Label> featured_app_name;
    // The links the tiles open; empty until the names are applied.
    std::array<std::string, 3> appDefaultIds;

    // The panel and the featured tile of the latest live panel.
    static engine::GameObject* MoreGamesPanel();
    static engine::GameObject* FeaturedGame();
    static const PromotionSprite* FeaturedSprite(int app);  // 1..3; null until downloaded
    static bool MoreGamesPanelIsOpen();

    void ApplyCachedServerState() override;
    void LetsGo();
    void SetAppsName(int app);  // 1..3
    void ClickApp(int app);     // 1..3
    void OpenMoreGames();
    void CloseMoreGames();

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Coroutine DownloadImage(int app, std::string address);
    void ShowSprite(int app, const PromotionSprite& sprite);
    void RefreshStatics();
};

}  // namespace hs
