#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace hs::engine {
class World;
}

namespace hs::mobile {

// One typed value of an analytics event.
struct AnalyticsParameter {
    std::string Name;
    std::variant<std::string, std::int64_t, double> Value;

    friend bool operator==(const AnalyticsParameter&, const AnalyticsParameter&) = default;
};

// The mobile analytics service as the game uses it. Calls never fail to the
// caller.
class AnalyticsService {
public:
    // The service's standard ad-impression event and its parameters.
    static constexpr std::string_view EventAdImpression = "ad_impression";
    static constexpr std::string_view ParameterAdPlatform = "ad_platform";
    static constexpr std::string_view ParameterAdSource = "ad_source";
    static constexpr std::string_view ParameterAdUnitName = "ad_unit_name";
    static constexpr std::string_view ParameterAdFormat = "ad_format";
    static constexpr std::string_view ParameterCurrency = "currency";
    static constexpr std::string_view ParameterValue = "value";

    virtual ~AnalyticsService() = default;

    virtual void LogEvent(const std::string& name) = 0;
    virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) = 0;

    // The World's service, installed by the app (or a test); null without one.
    static AnalyticsService* Of(engine::World& world);
    static void Install(engine::World& world, std::shared_ptr<AnalyticsService> service);
};

}  // namespace hs::mobile
