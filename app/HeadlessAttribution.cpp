/*
 * Puts a recording attribution service into a World and turns what it records into printable
 * lines. Install comes first and may be repeated for a new World; TakeNewEvents then reads on from
 * a stored position, so an event is returned once.
 */
#include "app/HeadlessAttribution.h"

#include "foundation/AppsFlyerBootstrap.h"
#include "platform/engine/World.h"
#include "platform/mobile/AttributionServiceHeadless.h"

namespace hs {

void HeadlessAttribution::Install(engine::World& world) {
    engine::WorldScope scope(world);
    service_ = std::make_shared<mobile::AttributionServiceHeadless>();
    // A new service brings its own event list; the old count would skip its first entries.
    reported_ = 0;
    mobile::AttributionService::Install(world, service_);
    AppsFlyerSettings settings = AppsFlyerSettings::FromEnvironment();
    if (!AppsFlyerBootstrap::IsValidDevKey(settings.DevKey)) settings.DevKey = PlaceholderDevKey;
    AppsFlyerBootstrap::Configure(std::move(settings));
    AppsFlyerBootstrap::Initialize();
    // The consent step (the ads object's consent manager) starts it with
    // the player's answer.
}

std::vector<std::string> HeadlessAttribution::TakeNewEvents() {
    std::vector<std::string> shown;
    if (!service_) return shown;
    const auto& events = service_->Events();
    for (; reported_ < events.size(); ++reported_) {
        const auto& event = events[reported_];
        std::string text = event.Name;
        std::string separator = " (";
        for (const auto& [key, value] : event.Parameters) {
            text += separator + key + "=" + value;
            separator = ", ";
        }
        // Parameters a=1 and b=2 give "name (a=1, b=2)"; without parameters no bracket was opened,
        // so none is closed.
        if (!event.Parameters.empty()) text += ")";
        shown.push_back(std::move(text));
    }
    return shown;
}

}  // namespace hs
