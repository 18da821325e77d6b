#pragma once

#include <string>
#include <vector>

#include "platform/mobile/AnalyticsService.h"

namespace hs::mobile {

// The analytics service without a device: it records every event.
class AnalyticsServiceHeadless final : public AnalyticsService {
public:
    struct Event {
        std::string Name;
        // False for the call without parameters.
        bool HasParameters = false;
        std::vector<AnalyticsParameter> Parameters;
    };

    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;

    const std::vector<Event>& Events() const { return events_; }

private:
    std::vector<Event> events_;
};

}  // namespace hs::mobile
