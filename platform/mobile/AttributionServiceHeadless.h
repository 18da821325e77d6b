/*
 * Keeps the arguments of attribution calls in memory, with a separate list for most kinds of call.
 * Because the lists are separate, the order between calls of different kinds can be read only from
 * the list of operation names. The readers return const references to the live lists, so a test
 * that wants to compare before and after must take a copy first.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/mobile/AttributionService.h"

namespace hs::mobile {

// The attribution service without a device: it records every call for
// tests to read. It never logs the developer key.
class AttributionServiceHeadless final : public AttributionService {
public:
    struct Init {
        std::string DevKey;
        std::string AppId;
    };
    // The name and the map are held by value, so a caller that changes its own map afterwards does
    // not alter the record.
    struct Event {
        std::string Name;
        std::map<std::string, std::string> Parameters;
    };
    struct AdRevenue {
        AdRevenueRecord Record;
        std::map<std::string, std::string> AdditionalParameters;
    };

    void SetIsDebug(bool debug) override;
    void InitSdk(const std::string& devKey, const std::string& appId) override;
    void SetCustomerUserId(const std::string& userId) override;
    void SetConsentData(const AttributionConsent& consent) override;
    void StartSdk() override;
    void SendEvent(const std::string& eventName, const std::map<std::string, std::string>& parameters) override;
    void LogAdRevenue(const AdRevenueRecord& revenue,
                      const std::map<std::string, std::string>& additionalParameters) override;

    // Every call's operation name, in order ("SetIsDebug", "InitSdk", ...).
    const std::vector<std::string>& Calls() const { return calls_; }
    std::optional<bool> IsDebug() const { return debug_; }
    const std::vector<Init>& Inits() const { return inits_; }
    const std::vector<std::string>& CustomerUserIds() const { return customerUserIds_; }
    const std::vector<AttributionConsent>& Consents() const { return consents_; }
    int StartCount() const { return starts_; }
    const std::vector<Event>& Events() const { return events_; }
    const std::vector<AdRevenue>& AdRevenues() const { return revenues_; }

private:
    std::vector<std::string> calls_;
    // Empty until a value is stored, which lets a test tell "never set" from "set to false".
    std::optional<bool> debug_;
    std::vector<Init> inits_;
    std::vector<std::string> customerUserIds_;
    std::vector<AttributionConsent> consents_;
    int starts_ = 0;
    std::vector<Event> events_;
    std::vector<AdRevenue> revenues_;
};

}  // namespace hs::mobile
