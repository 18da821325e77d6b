/*
 * Appends events in call order; the flag tells a call without parameters from one with an empty
 * list.
 */
#include "platform/mobile/AnalyticsServiceHeadless.h"

namespace hs::mobile {

void AnalyticsServiceHeadless::LogEvent(const std::string& name) { events_.push_back({name, false, {}}); }

void AnalyticsServiceHeadless::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    events_.push_back({name, true, parameters});
}

}  // namespace hs::mobile
