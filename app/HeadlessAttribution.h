#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace hs::engine {
class World;
}

namespace hs::mobile {
class AttributionServiceHeadless;
}

namespace hs {

// Attribution on a headless phone: the recording service, configured and
// initialised before the first scene, as a phone's start-up does; the
// consent step starts it.
class HeadlessAttribution {
public:
    // The placeholder developer key used when HS_ATTRIBUTION_DEV_KEY holds
    // no valid one: the headless service sends nothing anywhere.
    static constexpr const char* PlaceholderDevKey = "HeadlessRoomDevKey0000";

    // Into the current World, before its first scene loads.
    void Install(engine::World& world);

    // The events sent since the last call, each as "name (key=value, ...)".
    std::vector<std::string> TakeNewEvents();

private:
    std::shared_ptr<mobile::AttributionServiceHeadless> service_;
    std::size_t reported_ = 0;
};

}  // namespace hs
