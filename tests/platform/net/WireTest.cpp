#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/net/CloudProtocol.h"
#include "platform/net/Wire.h"

namespace hs::net {
namespace {

TEST(WireTest, ValuesRoundTripLittleEndian) {
    WireWriter w;
    w.U16(0x0102);
    w.U32(0x03040506);
    w.I64(-2);
    w.F32(1.5f);
    w.Bool(true);
    w.Text("héllo");
    EXPECT_EQ(w.Data()[0], 0x02);
    EXPECT_EQ(w.Data()[1], 0x01);
    EXPECT_EQ(w.Data()[2], 0x06);

    WireReader r(w.Data());
    EXPECT_EQ(r.U16(), 0x0102);
    EXPECT_EQ(r.U32(), 0x03040506u);
    EXPECT_EQ(r.I64(), -2);
    EXPECT_EQ(r.F32(), 1.5f);
    EXPECT_TRUE(r.Bool());
    EXPECT_EQ(r.Text(100), "héllo");
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(r.AtEnd());
}

TEST(WireTest, ShortOrOversizedReadsFailAndStayFailed) {
    WireWriter w;
    w.U32(1000);  // a blob length with nothing behind it
    WireReader r(w.Data());
    EXPECT_TRUE(r.Blob(5000).empty());
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.U32(), 0u);

    WireReader limited(w.Data());
    limited.Blob(10);
    EXPECT_FALSE(limited.Ok());

    Bytes two{1, 2};
    WireReader shortRead(two);
    EXPECT_EQ(shortRead.U32(), 0u);
    EXPECT_FALSE(shortRead.Ok());

    Bytes badBool{7};
    WireReader boolean(badBool);
    boolean.Bool();
    EXPECT_FALSE(boolean.Ok());
}

TEST(WireTest, FloatsThatAreNotFiniteFailTheRead) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double v : {std::nan(""), inf, -inf}) {
        WireWriter w;
        w.F32(static_cast<float>(v));
        w.F64(v);
        WireReader single(w.Data());
        EXPECT_EQ(single.F32(), 0.0f);
        EXPECT_FALSE(single.Ok()) << v;
        WireReader wide(std::span(w.Data()).subspan(4));
        EXPECT_EQ(wide.F64(), 0.0);
        EXPECT_FALSE(wide.Ok()) << v;
    }
}

TEST(CloudProtocolTest, MessagesRoundTrip) {
    cloud::StartSession start;
    start.AsHost = true;
    start.SessionName = "Room";
    start.MaxPlayers = 8;
    start.Properties = {{"GameState", 1}, {"Name", "x"}, {"Flag", true}};
    start.Auth.AuthType = CustomAuthenticationType::Custom;
    start.Auth.AuthPostData["firebaseIdToken"] = "t";
    start.ConnectionToken = Bytes(18, 7);
    auto decoded = cloud::Decode(cloud::Encode(start));
    ASSERT_TRUE(decoded);
    const auto& back = std::get<cloud::StartSession>(*decoded);
    EXPECT_EQ(back.SessionName, "Room");
    EXPECT_EQ(back.Properties, start.Properties);
    EXPECT_EQ(back.Auth.AuthPostData.at("firebaseIdToken"), "t");
    EXPECT_EQ(back.ConnectionToken, start.ConnectionToken);
}

TEST(CloudProtocolTest, MalformedMessagesDoNotDecode) {
    Bytes good = cloud::Encode(cloud::Relay{cloud::RelayTarget::Player, 3, true, Bytes{1, 2, 3}});
    ASSERT_TRUE(cloud::Decode(good));

    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes trailing = good;
    trailing.push_back(0);
    Bytes badVersion = good;
    badVersion[1] = 99;
    Bytes badType = good;
    badType[2] = 200;
    Bytes badTarget = good;
    badTarget[3] = 9;
    std::vector<Case> cases{
        {"empty", {}},
        {"truncated", Bytes(good.begin(), good.end() - 1)},
        {"trailing byte", trailing},
        {"bad version", badVersion},
        {"unknown type", badType},
        {"target out of range", badTarget},
        {"garbage", Bytes{0xA7, 1, 1, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) EXPECT_FALSE(cloud::Decode(c.bytes)) << c.name;
}

}  // namespace
}  // namespace hs::net
