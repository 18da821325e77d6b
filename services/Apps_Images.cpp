/*
 * Fills promotion tiles with pictures, names and links from the remote configuration.
 * ApplyCachedServerState decides whether promotion is on, and LetsGo then takes each app's picture
 * from the World's cache or starts a download that stores it there. Name and link are applied
 * together with the picture, so a tile becomes clickable only at that point. The cache outlives a
 * single panel, and a later panel reuses it.
 */
#include "services/Apps_Images.h"

#include "platform/core/Log.h"
#include "platform/engine/World.h"
#include "platform/web/WebClient.h"
#include "services/LinkOpener.h"
#include "services/Show.h"

namespace hs {
namespace {

constexpr double kPictureTimeoutSeconds = 20;
// 4 MiB, or 4,194,304 bytes.
constexpr std::size_t kMaxPictureBytes = 4 * 1024 * 1024;
constexpr mobile::ImageLimits kPictureLimits{1024, 1024, 1024u * 1024u};

struct PromotionState {
    engine::Ref<engine::GameObject> moreGamesPanel;
    engine::Ref<engine::GameObject> featuredGame;
    // App n is at index n - 1; an empty entry means its picture has not been downloaded.
    std::array<std::optional<PromotionSprite>, 3> sprites;
};

PromotionState& State() { return engine::World::Current().Slot<PromotionState>(); }

// The configured name, picture address and link of app 1..3.
struct AppLines {
    // These refer to Show's values without copying them, so use an AppLines at once and do not
    // store it.
    const std::optional<std::string>& name;
    const std::optional<std::string>& image;
    const std::optional<std::string>& link;
};

// Any number other than 1 or 2 gives app 3, so callers must make sure of the range first.
AppLines Lines(int app) {
    const Show::Statics& v = Show::Values();
    if (app == 1) return {v.app1_name, v.app1_image_link, v.app1_id};
    if (app == 2) return {v.app2_name, v.app2_image_link, v.app2_id};
    return {v.app3_name, v.app3_image_link, v.app3_id};
}

bool ValidApp(int app) { return app >= 1 && app <= 3; }

}  // namespace

engine::GameObject* Apps_Images::MoreGamesPanel() { return State().moreGamesPanel.Get(); }
engine::GameObject* Apps_Images::FeaturedGame() { return State().featuredGame.Get(); }

const PromotionSprite* Apps_Images::FeaturedSprite(int app) {
    if (!ValidApp(app)) return nullptr;
    auto& sprite = State().sprites[static_cast<std::size_t>(app - 1)];
    // Points into the World's cache, so the caller does not own it.
    return sprite ? &*sprite : nullptr;
}

bool Apps_Images::MoreGamesPanelIsOpen() {
    engine::GameObject* panel = MoreGamesPanel();
    // Also false when the panel itself is on but one of its parents is hidden.
    return panel && panel->activeInHierarchy();
}

// The last panel to call this is the one the static getters report.
void Apps_Images::RefreshStatics() {
    PromotionState& state = State();
    state.moreGamesPanel = moreGamesPanel;
    state.featuredGame = featuredGame;
}

void Apps_Images::Awake() { RefreshStatics(); }

void Apps_Images::Start() { ApplyCachedServerState(); }

void Apps_Images::ApplyCachedServerState() {
    RefreshStatics();
    bool featured = Show::Values().Show_Featured;
    if (featuredGame) featuredGame->SetActive(featured);
    // With the feature off, the tile is hidden and nothing is downloaded.
    if (featured) LetsGo();
}

void Apps_Images::LetsGo() {
    for (int app = 1; app <= 3; ++app) {
        if (const PromotionSprite* cached = FeaturedSprite(app)) {
            ShowSprite(app, *cached);
            SetAppsName(app);
        } else {
            // The three downloads run side by side, and each tile fills when its own picture
            // arrives. An unconfigured address is passed on as an empty string.
            StartCoroutine(DownloadImage(app, Lines(app).image.value_or("")));
        }
    }
}

// The address is taken by value because the coroutine still needs it after the wait, when the
// caller's string is gone.
engine::Coroutine Apps_Images::DownloadImage(int app, std::string address) {
    tasks::Task<web::WebImageResponse> fetch =
        web::WebClient::Of(world()).GetImage(address, {kPictureTimeoutSeconds, kMaxPictureBytes}, kPictureLimits);
    web::WebImageResponse response = co_await fetch;
    // On failure the cache entry stays empty, so the next LetsGo tries again; the tile's picture,
    // name and link stay as they were.
    if (!response.ok()) {
        Log::Error("Picture of promoted app " + std::to_string(app) + " not loaded: " + response.error);
        co_return;
    }
    PromotionSprite sprite{address, std::make_shared<const mobile::DecodedImage>(std::move(response.image))};
    State().sprites[static_cast<std::size_t>(app - 1)] = sprite;
    ShowSprite(app, sprite);
    SetAppsName(app);
    // Checks the switch again, since it can change during the download.
    if (app == 1 && featuredGame && Show::Values().Show_Featured) featuredGame->SetActive(true);
}

// Indexes without a range check: callers must pass 1 to 3. App 1 fills its own tile and the
// featured one.
void Apps_Images::ShowSprite(int app, const PromotionSprite& sprite) {
    if (auto& image = apps[static_cast<std::size_t>(app - 1)]) image->SetSprite(sprite.name);
    if (app == 1 && featured_app) featured_app->SetSprite(sprite.name);
}

void Apps_Images::SetAppsName(int app) {
    if (!ValidApp(app)) return;
    AppLines lines = Lines(app);
    std::size_t i = static_cast<std::size_t>(app - 1);
    // Names come from the configuration: shown as plain text.
    if (auto& label = appNames[i]) {
        label->SetRichText(false);
        label->SetText(lines.name.value_or(""));
    }
    if (app == 1 && featured_app_name) {
        featured_app_name->SetRichText(false);
        featured_app_name->SetText(lines.name.value_or(""));
    }
    // Stored even when the tile has no label, since ClickApp reads the link from here.
    appDefaultIds[i] = lines.link.value_or("");
}

void Apps_Images::ClickApp(int app) {
    if (!ValidApp(app)) return;
    const std::string& link = appDefaultIds[static_cast<std::size_t>(app - 1)];
    // A tile pressed before its data arrived has no link yet.
    if (link.empty()) return;
    LinkOpener::Open(link);
}

void Apps_Images::OpenMoreGames() {
    // Makes this panel the one that MoreGamesPanelIsOpen looks at before it is shown.
    RefreshStatics();
    if (moreGamesPanel) moreGamesPanel->SetActive(true);
}

void Apps_Images::CloseMoreGames() {
    RefreshStatics();
    if (moreGamesPanel) moreGamesPanel->SetActive(false);
}

}  // namespace hs
