/*
 * Decides from the text of an address alone, without resolving names, whether it may be fetched.
 * Both checks cut out the host with HostOf, where an empty result means refusal. Addresses without
 * the https scheme are left to the loopback check.
 */
#include "platform/web/WebAddress.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace hs::web {
namespace {

// `prefix` must be lower case, since only `text` is lowered.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// The host part of an authority ("user@host:port" without user info).
std::string_view HostOf(std::string_view rest) {
    // With no delimiter `end` is npos and the whole rest is the authority: "example.com:8080/a"
    // gives "example.com".
    std::size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    if (authority.find('@') != std::string_view::npos) return {};  // no credentials in addresses
    // An IPv6 literal contains colons itself, so it is cut at its bracket: "[::1]:80" gives
    // "[::1]".
    if (!authority.empty() && authority.front() == '[') {
        std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return {};
        return authority.substr(0, close + 1);
    }
    return authority.substr(0, authority.find(':'));
}

bool HasNoControls(std::string_view url) {
    return std::none_of(url.begin(), url.end(), [](char c) {
        // Unsigned, because a negative char would compare below 0x20 and refuse bytes above 0x7F.
        // The space is refused too.
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
}

}  // namespace

bool IsLoopbackHttpAddress(std::string_view url) {
    constexpr std::string_view scheme = "http://";
    if (!HasNoControls(url) || !StartsWithNoCase(url, scheme)) return false;
    std::string host(HostOf(url.substr(scheme.size())));
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    if (host == "localhost" || host == "[::1]") return true;
    if (host.rfind("127.", 0) != 0) return false;
    // The prefix alone would also admit a name such as "127.example.com"; its letters fail here.
    return std::all_of(host.begin(), host.end(), [](char c) { return c == '.' || std::isdigit(static_cast<unsigned char>(c)); });
}

bool IsFetchableAddress(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (StartsWithNoCase(url, scheme))
        return HasNoControls(url) && !HostOf(url.substr(scheme.size())).empty();
    return IsLoopbackHttpAddress(url);
}

}  // namespace hs::web
