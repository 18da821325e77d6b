#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace hs::engine {
class World;
}

namespace hs::mobile {

// What the attribution service is told about the player's privacy choices.
struct AttributionConsent {
    // Unset: the game does not state whether the player falls under the
    // European data rules.
    std::optional<bool> IsUserSubjectToGdpr;
    bool HasConsentForDataUsage = false;
    bool HasConsentForAdsPersonalization = false;
    bool HasConsentForAdStorage = false;
};

// The attribution service's names for the ad mediation that reported a revenue.
enum class MediationNetwork { Custom = 0, AppLovin = 1 };
std::string ToString(MediationNetwork network);

struct AdRevenueRecord {
    std::string MonetizationNetwork;
    MediationNetwork Mediation = MediationNetwork::Custom;
    std::string CurrencyIso4217Code;
    double EventRevenue = 0;
};

// The mobile attribution service as the game uses it. Calls never fail to
// the caller; the service queues or drops on its own side.
class AttributionService {
public:
    virtual ~AttributionService() = default;

    virtual void SetIsDebug(bool debug) = 0;
    virtual void InitSdk(const std::string& devKey, const std::string& appId) = 0;
    virtual void SetCustomerUserId(const std::string& userId) = 0;
    virtual void SetConsentData(const AttributionConsent& consent) = 0;
    virtual void StartSdk() = 0;
    virtual void SendEvent(const std::string& eventName, const std::map<std::string, std::string>& parameters) = 0;
    virtual void LogAdRevenue(const AdRevenueRecord& revenue,
                              const std::map<std::string, std::string>& additionalParameters) = 0;

    // The World's service, installed by the app (or a test); null without one.
    static AttributionService* Of(engine::World& world);
    static void Install(engine::World& world, std::shared_ptr<AttributionService> service);
};

}  // namespace hs::mobile
