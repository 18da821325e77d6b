/*
 * Fetches the remote configuration and spreads it over the World's shared values, the menu, the
 * promotion panel and the store link. Awake claims the single instance and starts Check, which
 * makes one attempt: a failure sets fallback values and starts another Check after a delay, a
 * success goes to Apply and ends the chain. Apply works in file order and stops at the first
 * missing part, so earlier values stay applied.
 */
#include "services/Show.h"

#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/web/WebClient.h"
#include "services/GameLink.h"
#include "services/VersionChecker.h"

namespace hs {
namespace {

// The remote configuration is a few hundred bytes; anything near this is
// not one.
constexpr std::size_t kMaxConfigBytes = 64 * 1024;
constexpr double kFetchTimeoutSeconds = 15;

struct ShowState {
    Show::Statics values;
    engine::Ref<Show> instance;
    engine::Ref<ServerStateReceiver> receiver;
    RemoteConfigSettings settings;
};

ShowState& State() { return engine::World::Current().Slot<ShowState>(); }

// Null when no menu has registered or the registered one is gone, so callers test the result.
ServerStateReceiver* LiveReceiver() { return State().receiver.Get(); }

}  // namespace

RemoteConfigSettings RemoteConfigSettings::FromEnvironment() {
    const char* url = std::getenv("HS_REMOTE_CONFIG_URL");
    // getenv returns null for an unset variable, and a string must not be built from null.
    return RemoteConfigSettings{url ? url : ""};
}

Show::Statics& Show::Values() { return State().values; }
Show* Show::Instance() { return State().instance.Get(); }
void Show::RegisterReceiver(ServerStateReceiver* receiver) { State().receiver = receiver; }
void Show::Configure(RemoteConfigSettings settings) { State().settings = std::move(settings); }

void Show::Awake() {
    // Moves the children out first, so that neither the Destroy nor the DontDestroyOnLoad below
    // takes them along. Child 0 is taken each time because every move shortens the list.
    engine::Transform* own = transform();
    while (own->childCount() > 0) own->GetChild(0)->SetParent(nullptr, true);
    ShowState& state = State();
    if (state.instance && state.instance.Get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    state.instance = this;
    // An address set on the component wins over the configured one. Configure must run before this
    // point to have an effect on this instance.
    if (server_link.empty()) server_link = state.settings.ServerLink;
    engine::DontDestroyOnLoad(gameObject());
    StartCoroutine(Check(0));
}

void Show::OnDestroy() {
    ShowState& state = State();
    if (state.instance.Get() == this) state.instance.Reset();
}

engine::Coroutine Show::Check(double wait) {
    if (wait != 0) co_await engine::WaitForSeconds(wait);
    web::WebResponse response;
    if (server_link.empty()) {
        // A missing address is handled like a failed fetch: fallback values and another attempt
        // later.
        response.error = "No remote configuration address is set";
    } else {
        tasks::Task<web::WebResponse> fetch =
            web::WebClient::Of(world()).GetText(server_link, {kFetchTimeoutSeconds, kMaxConfigBytes});
        response = co_await fetch;
    }
    if (!response.ok()) {
        ApplyFailure(response.error);
        StartCoroutine(Check(RetrySeconds));
        co_return;
    }
    ++successes_;
    lastError_.clear();
    Log::Info("Found ... ==>" + response.body + "<==");
    longStringFromFile = response.body;
    Apply(response.body);
}

void Show::ApplyFailure(const std::string& error) {
    ++failures_;
    lastError_ = error;
    Log::Info("Error .. " + error);
    Statics& values = Values();
    values.Show_Ads = true;
    values.Show_Featured = false;
    // Leaves the store link as it is and copies it into the values, so both agree after a failure.
    values.GameUpdate_Link = GameLink::Get();
}

RemoteConfig Show::Apply(const std::string& body) {
    RemoteConfig config = RemoteConfig::Parse(body);
    Statics& values = Values();
    if (!config.showAds) return config;
    values.Show_Ads = *config.showAds;
    if (!config.showFeatured) return config;
    values.Show_Featured = *config.showFeatured;
    if (values.Show_Featured) {
        std::optional<std::string>* apps[] = {&values.app1_name, &values.app1_image_link, &values.app1_id,
                                              &values.app2_name, &values.app2_image_link, &values.app2_id,
                                              &values.app3_name, &values.app3_image_link, &values.app3_id};
        for (std::size_t i = 0; i < config.apps.size(); ++i) {
            // A file that ends inside the app lines stops here: entries before the gap are already
            // set, but neither the panel nor the menu is told.
            if (!config.apps[i]) return config;
            *apps[i] = config.apps[i];
        }
        if (ServerStateReceiver* receiver = LiveReceiver()) receiver->ApplyServerState();
    }
    // Uses the linked panel first and searches the World only when that reference is empty.
    CachedServerStateReceiver* panel = Apps_Images.Get();
    if (!panel) panel = world().FindObjectOfType<CachedServerStateReceiver>(true);
    if (panel) panel->ApplyCachedServerState();
    // Also runs with the promotion off, which is how the menu learns to hide its button and tile.
    if (ServerStateReceiver* receiver = LiveReceiver()) receiver->ApplyServerState();

    if (config.versionLineInvalid) {
        Log::Warning("The remote configuration's version line is not a version; the rest is not applied.");
        return config;
    }
    if (!config.latestVersion) return config;
    // The comparison may give no answer; that counts as not newer, so no popup is shown.
    if (VersionChecker::IsNewerVersion(*config.latestVersion).value_or(false)) {
        Log::Info("A newer version exists!");
        if (ServerStateReceiver* receiver = LiveReceiver()) receiver->ShowUpdatePopup();
    }
    if (!config.storeLink) return config;
    values.GameUpdate_Link = config.storeLink;
    // The update button opens GameLink's link and not the value above, so both have to be set.
    GameLink::Set(*config.storeLink);
    return config;
}

}  // namespace hs
