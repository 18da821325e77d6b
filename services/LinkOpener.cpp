/*
 * Checks a link's characters and scheme before handing it to the system.
 */
#include "services/LinkOpener.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"
#include "platform/engine/Application.h"

namespace hs {

bool LinkOpener::IsOpenable(std::string_view url) {
    bool clean = std::none_of(url.begin(), url.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        // The unsigned cast matters: where char is signed, bytes from 0x80 up would be negative
        // and count as control characters.
        return u <= 0x20 || u == 0x7F;
    });
    auto hasBody = [&](std::string_view scheme) { return url.starts_with(scheme) && url.size() > scheme.size(); };
    return clean && (hasBody("https://") || hasBody("market://"));
}

bool LinkOpener::Open(std::string_view url) {
    if (!IsOpenable(url)) {
        Log::Warning("Refused to open a link that is not https or the store's: \"" + std::string(url) + "\"");
        return false;
    }
    engine::Application::OpenURL(std::string(url));
    return true;
}

}  // namespace hs
