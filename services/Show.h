#pragma once

#include <optional>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Ref.h"
#include "services/RemoteConfig.h"
#include "services/ServerStateReceiver.h"

namespace hs {

// Where the remote configuration lives. The address is a setting: the app
// or a test sets it; without one every fetch fails at once.
struct RemoteConfigSettings {
    std::string ServerLink;
    // From HS_REMOTE_CONFIG_URL; empty when unset.
    static RemoteConfigSettings FromEnvironment();
};

// Fetches the remote configuration at start-up and keeps what it says for
// the rest of the run: the advertisements switch, the cross-promotion and
// its three apps, the latest version and the store link. One per World,
// kept across scene loads; a second copy destroys its own object. A failed
// fetch retries every 10 s of game time until one succeeds.
class Show : public engine::Behaviour {
public:
    static constexpr double RetrySeconds = 10;

    struct Statics {
        bool Show_Ads = true;
        bool Show_Featured = false;
        std::optional<std::string> app1_name, app1_image_link, app1_id;
        std::optional<std::string> app2_name, app2_image_link, app2_id;
        std::optional<std::string> app3_name, app3_image_link, app3_id;
        std::optional<std::string> GameUpdate_Link;
    };

    // Set before the component wakes; defaults to the configured setting.
    std::string server_link;
    engine::Ref<CachedServerStateReceiver> Apps_Images;
    std::string longStringFromFile;

    static Statics& Values();
    static Show* Instance();
    // The main menu's receiver; the next one replaces it.
    static void RegisterReceiver(ServerStateReceiver* receiver);
    static void Configure(RemoteConfigSettings settings);

    // Applies a configuration body, step by step, stopping where the file
    // stops. Returns what was read.
    RemoteConfig Apply(const std::string& body);
    // Successful fetches and failed ones so far.
    int Successes() const { return successes_; }
    int Failures() const { return failures_; }
    // Why the last fetch failed; empty after a success.
    const std::string& LastError() const { return lastError_; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Coroutine Check(double wait);
    void ApplyFailure(const std::string& error);

    int successes_ = 0;
    int failures_ = 0;
    std::string lastError_;
};

}  // namespace hs
