// The remote configuration body as any server (or anyone on the way) may
// send it. Reading never leaves its bounds, and what it reports is
// consistent: a later line is only read when every earlier step was.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "services/RemoteConfig.h"
#include "services/VersionChecker.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    auto lines = hs::RemoteConfig::SplitLines(body);
    for (const std::string& line : lines) {
        Require(!line.empty());
        Require(line.find_first_of("\r\n") == std::string::npos);
        Require(!line.starts_with("#") && !line.starts_with("//"));
    }
    hs::RemoteConfig config = hs::RemoteConfig::Parse(body);
    Require(config.showAds.has_value() == !lines.empty());
    if (config.showFeatured) Require(config.showAds.has_value());
    for (std::size_t i = 1; i < config.apps.size(); ++i)
        if (config.apps[i]) Require(config.apps[i - 1].has_value());
    if (config.latestVersion) {
        Require(config.showFeatured.has_value() && lines.size() > hs::RemoteConfig::kVersionLine);
        Require(hs::VersionChecker::Parse(*config.latestVersion).has_value());
        Require(!config.versionLineInvalid);
    }
    if (config.storeLink) Require(config.latestVersion.has_value());
    if (config.versionLineInvalid) Require(!config.storeLink);
    (void)hs::VersionChecker::IsNewerVersion(body, "1.4.2");
    return 0;
}
