/*
 * Reads dotted version text into four numbers and compares two versions from the left, the first
 * difference deciding, so 1.10 is newer than 1.9.
 */
#include "services/VersionChecker.h"

#include <limits>

#include "platform/engine/Application.h"

namespace hs {

std::optional<VersionChecker::Version> VersionChecker::Parse(std::string_view text) {
    Version version{-1, -1, -1, -1};
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = text.find('.', start);
        std::string_view part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // An empty part means empty text, a doubled dot or a dot at either end. The count check
        // refuses a fifth part before it could be written past the array.
        if (part.empty() || count == version.size()) return std::nullopt;
        long long value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
            // Checked after each digit, so `value` cannot overflow however long the part is:
            // 2147483647 passes and 2147483648 is refused.
            if (value > std::numeric_limits<int>::max()) return std::nullopt;
        }
        version[count++] = value;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (count < 2) return std::nullopt;
    return version;
}

std::optional<bool> VersionChecker::IsNewerVersion(std::string_view remoteVersion,
                                                   std::string_view applicationVersion) {
    std::optional<Version> remote = Parse(remoteVersion);
    if (!remote) return std::nullopt;
    std::optional<Version> local = Parse(applicationVersion);
    if (!local) return false;
    return *remote > *local;
}

std::optional<bool> VersionChecker::IsNewerVersion(std::string_view remoteVersion) {
    return IsNewerVersion(remoteVersion, engine::Application::version());
}

}  // namespace hs
