#pragma once

#include <string_view>

namespace hs {

// Opens links that come from the remote configuration or the menus with the
// system's link opener, but only https pages and the store's own scheme:
// anything else (blank, http, javascript:, intent:, file:) is refused with a
// warning.
class LinkOpener {
public:
    static bool IsOpenable(std::string_view url);
    // True when the link was handed to the system.
    static bool Open(std::string_view url);
};

}  // namespace hs
