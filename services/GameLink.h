#pragma once

#include <string>
#include <string_view>

namespace hs {

// The game's page in the store, opened by the rate, share and update
// buttons. It starts as the store's details page for the application id
// and the remote configuration may replace it. Per World.
class GameLink {
public:
    static const std::string& Get();
    static void Set(std::string link);
    // The store's own scheme for this application id.
    static std::string StoreDetailsLink(std::string_view applicationId);
};

}  // namespace hs
