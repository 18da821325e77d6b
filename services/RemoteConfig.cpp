/*
 * Reads the configuration text by line position: SplitLines drops what does not count, then Parse
 * walks the rest and returns early with the fields filled so far. Positions count kept lines, so
 * an empty line in the file moves nothing, but it cannot stand for a missing value either.
 */
#include "services/RemoteConfig.h"

#include "services/VersionChecker.h"

namespace hs {

std::vector<std::string> RemoteConfig::SplitLines(std::string_view body) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Equality is allowed for a body that ends in a line break: the last piece is then empty and
    // gets dropped, like the one between CR and LF.
    while (start <= body.size()) {
        std::size_t end = body.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = body.size();
        std::string_view line = body.substr(start, end - start);
        if (!line.empty() && !line.starts_with("//") && !line.starts_with("#")) lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

RemoteConfig RemoteConfig::Parse(std::string_view body) {
    RemoteConfig config;
    std::vector<std::string> lines = SplitLines(body);
    auto line = [&](std::size_t index) -> const std::string* { return index < lines.size() ? &lines[index] : nullptr; };

    if (!line(0)) return config;
    config.showAds = *line(0) == "true";
    if (!line(1)) return config;
    config.showFeatured = *line(1) == "true";
    if (*config.showFeatured) {
        for (std::size_t i = 0; i < config.apps.size(); ++i) {
            if (!line(2 + i)) return config;
            config.apps[i] = *line(2 + i);
        }
    }
    if (!line(kVersionLine)) return config;
    if (!VersionChecker::Parse(*line(kVersionLine))) {
        config.versionLineInvalid = true;
        return config;
    }
    config.latestVersion = *line(kVersionLine);
    if (!line(kStoreLinkLine)) return config;
    config.storeLink = *line(kStoreLinkLine);
    return config;
}

}  // namespace hs
