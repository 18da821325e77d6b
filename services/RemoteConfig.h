#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hs {

// The remote configuration file as read: the body split at every CR and LF,
// empty pieces and lines starting with "//" or "#" dropped, nothing trimmed.
// Reading stops at the first line a step needs that is missing, or at a
// version line that is not a version; what was read before stays.
struct RemoteConfig {
    static constexpr std::size_t kLineCount = 13;
    static constexpr std::size_t kVersionLine = 11;
    static constexpr std::size_t kStoreLinkLine = 12;

    std::optional<bool> showAds;       // line 0 == "true"
    std::optional<bool> showFeatured;  // line 1 == "true"
    // Lines 2..10 (name, picture address, link of apps 1..3), read only
    // when the promotion is on; each absent past the end of the file.
    std::array<std::optional<std::string>, 9> apps;
    std::optional<std::string> latestVersion;  // line 11, when it is a version
    bool versionLineInvalid = false;
    std::optional<std::string> storeLink;      // line 12

    static std::vector<std::string> SplitLines(std::string_view body);
    static RemoteConfig Parse(std::string_view body);
};

}  // namespace hs
