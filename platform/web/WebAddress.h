#pragma once

#include <string_view>

namespace hs::web {

// The addresses the app may fetch: https to any host, and plain http only to
// this machine's loopback interface (the headless job and the tests serve
// there). Anything else (file:, ftp:, a missing scheme) is refused.
bool IsFetchableAddress(std::string_view url);

// True for http://127.x.x.x, http://localhost and http://[::1], with or
// without a port.
bool IsLoopbackHttpAddress(std::string_view url);

}  // namespace hs::web
