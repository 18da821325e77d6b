#pragma once

#include <memory>
#include <string>

#include "platform/engine/World.h"
#include "platform/mobile/ImageDecoder.h"
#include "platform/tasks/Task.h"
#include "platform/web/WebResponse.h"

namespace hs::web {

struct WebImageResponse {
    mobile::DecodedImage image;
    std::string error;  // empty exactly on success

    bool ok() const { return error.empty(); }
};

// HTTP GETs of one World. Transfers run inside libcurl's multi interface,
// driven from the World's frame (begin-frame phase), so every task ends on
// the World's own thread with its continuations in that frame. The tasks
// never fault: a failure is the response's error text. Transfers still
// running when the World ends are dropped.
class WebClient {
public:
    explicit WebClient(engine::World& world);
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // The World's client, made on first use.
    static WebClient& Of(engine::World& world);

    tasks::Task<WebResponse> GetText(std::string url, WebRequestOptions options = {});
    // The body decoded as a picture within `limits`.
    tasks::Task<WebImageResponse> GetImage(std::string url, WebRequestOptions options = {},
                                           mobile::ImageLimits limits = {});

    // Transfers not yet ended.
    int PendingCount() const;
    // Advances the transfers and ends those that are done. The frame calls it.
    void Poll();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hs::web
