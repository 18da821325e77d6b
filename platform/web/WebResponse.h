#pragma once

#include <string>

namespace hs::web {

// What a fetch ended with. `error` is empty exactly on success: a transport
// failure, a refused address, an oversized body and an HTTP status outside
// 2xx are all errors, with a text that says which.
struct WebResponse {
    long status = 0;  // the HTTP status, 0 when none arrived
    std::string body;
    std::string error;

    bool ok() const { return error.empty(); }
};

// Bounds of one fetch.
struct WebRequestOptions {
    double timeoutSeconds = 15;
    std::size_t maxBytes = 1 << 20;
};

}  // namespace hs::web
