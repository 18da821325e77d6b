/*
 * Records what it is told and sends nothing. Each method adds its name to one common list, which
 * keeps the order across methods, while the details are stored apart. A test can thus check both
 * that consent was given before StartSdk and what it said.
 */
#include "platform/mobile/AttributionServiceHeadless.h"

namespace hs::mobile {

void AttributionServiceHeadless::SetIsDebug(bool debug) {
    calls_.push_back("SetIsDebug");
    // Holds the latest value only; earlier ones show just as entries in calls_.
    debug_ = debug;
}

void AttributionServiceHeadless::InitSdk(const std::string& devKey, const std::string& appId) {
    calls_.push_back("InitSdk");
    inits_.push_back({devKey, appId});
}

void AttributionServiceHeadless::SetCustomerUserId(const std::string& userId) {
    calls_.push_back("SetCustomerUserId");
    customerUserIds_.push_back(userId);
}

void AttributionServiceHeadless::SetConsentData(const AttributionConsent& consent) {
    calls_.push_back("SetConsentData");
    consents_.push_back(consent);
}

void AttributionServiceHeadless::StartSdk() {
    calls_.push_back("StartSdk");
    // A count rather than a flag, so a second start can be noticed.
    ++starts_;
}

void AttributionServiceHeadless::SendEvent(const std::string& eventName,
                                           const std::map<std::string, std::string>& parameters) {
    calls_.push_back("SendEvent");
    events_.push_back({eventName, parameters});
}

void AttributionServiceHeadless::LogAdRevenue(const AdRevenueRecord& revenue,
                                              const std::map<std::string, std::string>& additionalParameters) {
    calls_.push_back("LogAdRevenue");
    // The record and its extra parameters stay together in one entry.
    revenues_.push_back({revenue, additionalParameters});
}

}  // namespace hs::mobile
