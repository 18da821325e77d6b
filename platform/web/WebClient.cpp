/*
 * Runs HTTP GETs without blocking the frame. GetText checks the address, sets up a curl handle and
 * stores its Transfer in a map keyed by that handle; Poll, hooked to the start of the frame,
 * advances them all and hands finished ones to Finish. Finish turns the outcome into a WebResponse
 * and completes the task. GetImage builds on GetText and decodes the body.
 */
#include "platform/web/WebClient.h"

#include <curl/curl.h>

#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/tasks/TaskCompletionSource.h"
#include "platform/web/WebAddress.h"

namespace hs::web {
namespace {

void EnsureCurlGlobal() {
    // Global setup must happen once before handles are made, however many clients there are.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State of one running fetch. libcurl holds raw pointers to it and to its error buffer, so it has
// to outlive the easy handle's use of them.
struct Transfer {
    tasks::TaskCompletionSource<WebResponse> source;
    std::string body;
    std::size_t maxBytes = 0;
    bool oversized = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    // A body of exactly maxBytes is accepted; the chunk that would pass the limit is not stored.
    // The flag lets Finish tell this stop from other write errors.
    if (transfer->body.size() + bytes > transfer->maxBytes) {
        transfer->oversized = true;
        return 0;  // makes libcurl stop with a write error
    }
    transfer->body.append(data, bytes);
    return bytes;
}

struct ClientSlot {
    std::unique_ptr<WebClient> client;
};

}  // namespace

struct WebClient::Impl {
    CURLM* multi = nullptr;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers;
    engine::PhaseHookHandle hook;

    void Finish(CURL* easy, CURLcode code) {
        auto it = transfers.find(easy);
        if (it == transfers.end()) return;
        // Taken out of the map before the task completes, because a continuation may start another
        // fetch and change the map.
        std::unique_ptr<Transfer> transfer = std::move(it->second);
        transfers.erase(it);
        curl_multi_remove_handle(multi, easy);

        WebResponse response;
        // The status has to be read before the cleanup frees the handle.
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
        curl_easy_cleanup(easy);
        // Tested first, since an oversized body also arrives as a curl error and would get a less
        // useful text.
        if (transfer->oversized || code == CURLE_FILESIZE_EXCEEDED) {
            response.error = "Response exceeds " + std::to_string(transfer->maxBytes) + " bytes";
        } else if (code != CURLE_OK) {
            // The buffer holds the more specific message, but curl may leave it empty.
            response.error = transfer->errorBuffer[0] ? transfer->errorBuffer : curl_easy_strerror(code);
        } else if (response.status < 200 || response.status > 299) {
            response.error = "HTTP/1.1 " + std::to_string(response.status);
        } else {
            response.body = std::move(transfer->body);
        }
        // Comes last: continuations may run from here, when the handle is already released.
        transfer->source.TrySetResult(std::move(response));
    }
};

WebClient::WebClient(engine::World& world) : impl_(std::make_unique<Impl>()) {
    EnsureCurlGlobal();
    impl_->multi = curl_multi_init();
    impl_->hook = world.AddPhaseHook(engine::FramePhase::BeginFrame, [this] { Poll(); });
}

WebClient::~WebClient() {
    // The hook captures `this`, so it goes before anything it uses.
    impl_->hook.Remove();
    for (auto& [easy, transfer] : impl_->transfers) {
        // Easy handles leave the multi handle before they are freed, and the multi handle is freed
        // last. The tasks of these transfers get no result.
        curl_multi_remove_handle(impl_->multi, easy);
        curl_easy_cleanup(easy);
    }
    impl_->transfers.clear();
    curl_multi_cleanup(impl_->multi);
}

WebClient& WebClient::Of(engine::World& world) {
    ClientSlot& slot = world.Slot<ClientSlot>();
    if (!slot.client) slot.client = std::make_unique<WebClient>(world);
    return *slot.client;
}

tasks::Task<WebResponse> WebClient::GetText(std::string url, WebRequestOptions options) {
    auto transfer = std::make_unique<Transfer>();
    // Taken now because `transfer` is moved into the map further down.
    tasks::Task<WebResponse> task = transfer->source.Task();
    if (!IsFetchableAddress(url)) {
        transfer->source.SetResult(WebResponse{0, {}, "Refused address (only https is fetched)"});
        return task;
    }
    CURL* easy = curl_easy_init();
    if (!easy) {
        transfer->source.SetResult(WebResponse{0, {}, "Out of transfer handles"});
        return task;
    }
    transfer->maxBytes = options.maxBytes;
    // Rounded up and at least 1 ms, as libcurl reads 0 as no timeout of ours: 0.0005 s becomes 1,
    // 15 s becomes 15000.
    auto timeoutMs = static_cast<long>(std::ceil(std::max(0.001, options.timeoutSeconds) * 1000));
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // The address check covers only the given URL, so redirects are not followed; a 302 ends as an
    // error status.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for timeouts, which do not mix with threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    // Stops early when the server announces a larger length; OnBody covers a length that is not
    // announced.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    // The pointer stays valid after the move into the map, since only the unique_ptr moves, not
    // the Transfer.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_multi_add_handle(impl_->multi, easy);
    impl_->transfers.emplace(easy, std::move(transfer));
    return task;
}

tasks::Task<WebImageResponse> WebClient::GetImage(std::string url, WebRequestOptions options,
                                                  mobile::ImageLimits limits) {
    tasks::Task<WebResponse> fetch = GetText(std::move(url), options);
    WebResponse response = co_await fetch;
    WebImageResponse result;
    // A failed fetch passes its error on and is not decoded.
    if (!response.ok()) {
        result.error = response.error;
        co_return result;
    }
    mobile::ImageDecodeResult decoded = mobile::DecodeImage(response.body, limits);
    result.image = std::move(decoded.image);
    result.error = std::move(decoded.error);
    co_return result;
}

int WebClient::PendingCount() const { return static_cast<int>(impl_->transfers.size()); }

void WebClient::Poll() {
    if (impl_->transfers.empty()) return;
    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    int queued = 0;
    // One perform can finish several transfers, so the queue is drained. Finish removes the
    // handle, which invalidates `message`; its values are passed before that.
    while (CURLMsg* message = curl_multi_info_read(impl_->multi, &queued)) {
        if (message->msg == CURLMSG_DONE) impl_->Finish(message->easy_handle, message->data.result);
    }
}

}  // namespace hs::web
