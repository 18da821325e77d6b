#pragma once

#include <memory>
#include <string>

namespace hs::engine {
class World;
}

namespace hs::mobile {

enum class AdPlacement { Interstitial, Rewarded };
const char* ToString(AdPlacement placement);

struct AdInfo {
    std::string NetworkName;
    std::string AdUnitIdentifier;
    std::string AdFormat;
    double Revenue = 0;
};

struct AdError {
    int Code = 0;
    std::string Message;
};

// What the mediation service reports. Every call arrives on the World's
// thread, in its frame, never inside a call the game made.
class IAdsMediationListener {
public:
    virtual ~IAdsMediationListener() = default;
    virtual void OnSdkInitialized() = 0;
    virtual void OnAdLoaded(AdPlacement placement, const AdInfo& info) = 0;
    virtual void OnAdLoadFailed(AdPlacement placement, const std::string& adUnitId, const AdError& error) = 0;
    virtual void OnAdDisplayed(AdPlacement placement, const AdInfo& info) = 0;
    virtual void OnAdDisplayFailed(AdPlacement placement, const AdInfo& info, const AdError& error) = 0;
    virtual void OnAdHidden(AdPlacement placement, const AdInfo& info) = 0;
    virtual void OnAdRevenuePaid(AdPlacement placement, const AdInfo& info) = 0;
    virtual void OnAdReceivedReward(const AdInfo& info) = 0;
};

// The advertising mediation service as the game uses it.
class AdsMediationService {
public:
    virtual ~AdsMediationService() = default;

    // One listener at a time; null detaches (before the listener goes away).
    virtual void SetListener(IAdsMediationListener* listener) = 0;
    virtual void SetHasUserConsent(bool hasConsent) = 0;
    virtual void Initialize() = 0;
    virtual void Load(AdPlacement placement, const std::string& adUnitId) = 0;
    virtual bool IsReady(AdPlacement placement, const std::string& adUnitId) const = 0;
    // May throw when the ad cannot be put on screen.
    virtual void Show(AdPlacement placement, const std::string& adUnitId) = 0;

    // The World's service, installed by the app (or a test); null without one.
    static AdsMediationService* Of(engine::World& world);
    static void Install(engine::World& world, std::shared_ptr<AdsMediationService> service);
};

}  // namespace hs::mobile
