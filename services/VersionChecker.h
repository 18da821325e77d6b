#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace hs {

// Version numbers as major.minor[.build[.revision]]: two to four
// non-negative 32-bit integers of plain digits. An absent component counts
// as -1, so 1.2 is older than 1.2.0.
class VersionChecker {
public:
    using Version = std::array<long long, 4>;

    static std::optional<Version> Parse(std::string_view text);
    // Nothing when `remoteVersion` is not a version. False when the
    // application's own version does not parse: without it nothing can be
    // called newer.
    static std::optional<bool> IsNewerVersion(std::string_view remoteVersion, std::string_view applicationVersion);
    // Against the current World's application version.
    static std::optional<bool> IsNewerVersion(std::string_view remoteVersion);
};

}  // namespace hs
