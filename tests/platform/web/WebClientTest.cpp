/*
 * Checks the web client against a loopback server, so that fetches get real answers while the
 * World advances in a Sim. A fetch hands back a task at once; tests step the simulation until it
 * completes and then read the result. Failures arrive as a response with an error text and no
 * content. A final table fixes which addresses may be fetched.
 */
#include "platform/web/WebClient.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/engine/Sim.h"
#include "platform/web/WebAddress.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PngBytes.h"
#include "tests/support/RealTimeWait.h"

namespace hs::web {
namespace {


class WebClientTest : public ::testing::Test {
protected:
    WebClientTest() : world(sim.AddWorld("phone")), scope(world) {}

    // The simulation has to be stepped while waiting, because the task completes on a frame, while
    // the server answers in real time.
    template <class T>
    T Await(tasks::Task<T> task) {
        EXPECT_TRUE(hs::testing::StepUntilReal(sim, [&] { return task.IsCompleted(); }));
        return task.Result();
    }

    // Declared first and so destroyed last: the server outlives the sim and any fetch still
    // running in it.
    hs::testing::LoopbackHttpServer server;
    engine::testing::Sim sim;
    engine::World& world;
    engine::WorldScope scope;
};

TEST_F(WebClientTest, TextFetchesEndWithTheBodyOrAnErrorSayingWhy) {
    server.Set("/ok", {200, "true\nfalse\n"});
    server.Set("/missing", {404, "gone"});
    server.Set("/broken", {500, "oops"});
    server.Set("/drop", {200, "", 0, true});
    server.Set("/slow", {200, "late", 2.0});
    server.Set("/big", {200, std::string(5000, 'x')});
    struct Case {
        std::string url;
        bool ok;
        std::string body;
        std::string errorPart;
    };
    // An empty errorPart leaves the wording open, but a failed row must still carry some error.
    const std::vector<Case> cases = {
        {server.Url("/ok"), true, "true\nfalse\n", ""},
        {server.Url("/missing"), false, "", "404"},
        {server.Url("/broken"), false, "", "500"},
        {server.Url("/drop"), false, "", ""},
        {server.Url("/slow"), false, "", ""},
        {server.Url("/big"), false, "", "exceeds 1000 bytes"},
        {"file:///etc/hostname", false, "", "Refused"},
        {"ftp://127.0.0.1/x", false, "", "Refused"},
        {"http://example.invalid/x", false, "", "Refused"},
    };
    // The slow answer's delay of 2.0 exceeds the first limit of 0.5, and the 5000-byte body
    // exceeds the second of 1000.
    WebRequestOptions options{0.5, 1000};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        WebResponse response = Await(WebClient::Of(world).GetText(c.url, options));
        EXPECT_EQ(response.ok(), c.ok) << response.error;
        // Failures are compared too: the texts sent with the 404 and 500 must not come through as
        // a body.
        EXPECT_EQ(response.body, c.body);
        if (!c.ok) {
            EXPECT_FALSE(response.error.empty());
        }
        if (!c.errorPart.empty()) {
            EXPECT_NE(response.error.find(c.errorPart), std::string::npos) << response.error;
        }
    }
    EXPECT_EQ(WebClient::Of(world).PendingCount(), 0);
}

TEST_F(WebClientTest, SeveralFetchesRunAtOnceAndEachEndsOnItsFrame) {
    server.Set("/a", {200, "A", 0.2});
    server.Set("/b", {200, "B"});
    tasks::Task<WebResponse> a = WebClient::Of(world).GetText(server.Url("/a"));
    tasks::Task<WebResponse> b = WebClient::Of(world).GetText(server.Url("/b"));
    // Both fetches count as pending right after the calls, before a frame has run. The second one
    // is then awaited first, since its answer is not delayed.
    EXPECT_EQ(WebClient::Of(world).PendingCount(), 2);
    EXPECT_EQ(Await(b).body, "B");
    EXPECT_EQ(Await(a).body, "A");
}

TEST_F(WebClientTest, ImagesAreDecodedWithinTheirLimits) {
    server.Set("/small.png", {200, hs::testing::PngBytes(4, 3)});
    server.Set("/large.png", {200, hs::testing::PngBytes(64, 64)});
    server.Set("/text.png", {200, "<html>not a picture</html>"});
    mobile::ImageLimits limits{32, 32, 32 * 32};

    WebImageResponse small = Await(WebClient::Of(world).GetImage(server.Url("/small.png"), {}, limits));
    ASSERT_TRUE(small.ok()) << small.error;
    EXPECT_EQ(small.image.width, 4);
    EXPECT_EQ(small.image.height, 3);
    // Four bytes for each pixel: 4 * 3 * 4 = 48.
    EXPECT_EQ(small.image.rgba.size(), 4u * 3 * 4);

    // At 64 a side the picture exceeds the limit of 32, and it is rejected whole, with no pixels
    // left in the response.
    WebImageResponse large = Await(WebClient::Of(world).GetImage(server.Url("/large.png"), {}, limits));
    EXPECT_FALSE(large.ok());
    EXPECT_TRUE(large.image.empty());

    // This answer comes with status 200, so it is the decoding that fails. The next address was
    // not set on the server at all.
    EXPECT_FALSE(Await(WebClient::Of(world).GetImage(server.Url("/text.png"), {}, limits)).ok());
    EXPECT_FALSE(Await(WebClient::Of(world).GetImage(server.Url("/none.png"), {}, limits)).ok());
}

TEST(WebAddressTest, OnlyHttpsAndLoopbackHttpAreFetched) {
    struct Case {
        const char* url;
        bool fetchable;
    };
    // The scheme is matched without regard to case. Plain http passes just for a loopback host,
    // and the whole host counts: 127.0.0.1.example.org merely begins like one, and a user part
    // before the host is refused as well. An https address still needs a host and may not contain
    // a space.
    const Case cases[] = {
        {"https://example.org/config.php", true},
        {"HTTPS://example.org/", true},
        {"https://", false},
        {"http://example.org/", false},
        {"http://127.0.0.1:8080/x", true},
        {"http://localhost/x", true},
        {"http://[::1]:99/x", true},
        {"http://127.0.0.1.example.org/x", false},
        {"http://user@127.0.0.1/x", false},
        {"https://exa mple.org/", false},
        {"file:///etc/passwd", false},
        {"market://details?id=x", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsFetchableAddress(c.url), c.fetchable) << c.url;
}

}  // namespace
}  // namespace hs::web
