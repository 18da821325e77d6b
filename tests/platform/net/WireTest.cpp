/*
 * Pins down the byte formats used on the wire, from single values up to whole cloud and input
 * messages. What WireWriter writes is read back by WireReader, which remembers a failure and
 * reports it through Ok. The message tests encode a message, spoil or overfill it and expect
 * decoding to give nothing. They also hold Measure to the same layout: its size must equal the
 * encoded length, and its Fits must agree with whether the bytes decode.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/net/CloudProtocol.h"
#include "platform/net/InputMessage.h"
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
    // The low byte goes first, so 0x0102 is stored as 02 01. The U32 follows at once without
    // padding, and its lowest byte, 06, sits at index 2.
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
    // The four bytes read as a length of 1000, which is within the limit of 5000, but no data
    // follows. The blob comes back empty and the reader is failed from here on, so the next U32
    // gives 0.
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
    // A byte of 7 is not taken as true: it fails the read, so a bool has no spare encodings.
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
        // The F32 takes the first four bytes, so the F64 starts at offset 4. It needs a reader of
        // its own because the first one has already failed and would stay so.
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
    // Byte 1 holds the version, byte 2 the message type and byte 3 the relay target, so each copy
    // spoils one field and leaves the rest of the message well formed.
    badVersion[1] = 99;
    Bytes badType = good;
    badType[2] = 200;
    Bytes badTarget = good;
    badTarget[3] = 9;
    // An update with two properties, the second renamed to the first's key.
    Bytes twice = cloud::Encode(cloud::UpdateSession{{}, {}, {{"a", 1}, {"b", 2}}});
    *std::find(twice.rbegin(), twice.rend(), std::uint8_t{'b'}) = 'a';
    std::vector<Case> cases{
        {"empty", {}},
        {"truncated", Bytes(good.begin(), good.end() - 1)},
        {"trailing byte", trailing},
        {"bad version", badVersion},
        {"unknown type", badType},
        {"target out of range", badTarget},
        {"garbage", Bytes{0xA7, 1, 1, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"a property twice", twice},
    };
    for (const auto& c : cases) EXPECT_FALSE(cloud::Decode(c.bytes)) << c.name;
}

// Encode writes a message that breaks the limits in full instead of cutting it short. That lets
// the size be compared for the bad cases too, and lets Decode be the one to refuse them.
TEST(CloudProtocolTest, AMeasureIsTheEncodedSizeAndSaysWhetherTheMessageDecodes) {
    auto many = [] {
        SessionProperties p;
        // The loop runs up to and including MaxProperties, which gives one property more than is
        // allowed.
        for (std::size_t i = 0; i <= cloud::MaxProperties; ++i) p["k" + std::to_string(i)] = 1;
        return p;
    };
    cloud::StartSession start;
    start.SessionName = "Room";
    start.Properties = {{"GameState", 1}, {"Name", "x"}, {"Flag", true}};
    start.Auth.AuthPostData["firebaseIdToken"] = "t";
    cloud::StartSession longName = start;
    // Each limit is passed by exactly one byte, so an off-by-one in Measure or Decode would show.
    longName.SessionName = std::string(cloud::MaxNameBytes + 1, 'n');
    cloud::StartSession longToken = start;
    longToken.ConnectionToken = Bytes(cloud::MaxTokenBytes + 1, 1);
    cloud::UpdateSession crowded;
    crowded.Properties = many();
    crowded.IsOpen = false;
    cloud::SessionList list;
    list.Sessions.push_back(SessionInfo::Data{"Room", "eu", 2, 4, true, true, {{"GameState", 0}}});
    cloud::SessionList negative = list;
    negative.Sessions[0].PlayerCount = -1;
    struct Case {
        const char* name;
        cloud::Message message;
        bool fits;
    };
    std::vector<Case> cases{
        {"start", start, true},
        {"lobby join", cloud::JoinLobby{start.Auth}, true},
        {"relay", cloud::Relay{cloud::RelayTarget::AllOthers, 0, false, Bytes(100, 1)}, true},
        {"keep-alive", cloud::KeepAlive{}, true},
        {"session list", list, true},
        {"start reply", cloud::StartReply{true, 0, "m", 2, "u", list.Sessions[0], 1, 60}, true},
        {"name too long", longName, false},
        {"token too long", longToken, false},
        {"too many properties", crowded, false},
        {"negative player count", negative, false},
        {"payload too long", cloud::Relayed{2, true, Bytes(cloud::MaxPayloadBytes + 1, 0)}, false},
    };
    for (const auto& c : cases) {
        Bytes encoded = cloud::Encode(c.message);
        MessageSize size = cloud::Measure(c.message);
        EXPECT_EQ(size.Bytes, encoded.size()) << c.name;
        EXPECT_EQ(size.Fits, c.fits) << c.name;
        EXPECT_EQ(cloud::Decode(encoded).has_value(), c.fits) << c.name;
    }
}

TEST(PeerMessageTest, AnInputMessageIsMeasuredAndDecodedByOneLayout) {
    peer::InputMessage good{7, 2.5, {{6, Bytes(48, 1)}, {7, Bytes(48, 2)}}};
    struct Case {
        const char* name;
        std::function<void(peer::InputMessage&)> change;
        bool fits;
    };
    std::vector<Case> cases{
        {"as it is", [](peer::InputMessage&) {}, true},
        {"negative acknowledgement", [](peer::InputMessage& m) { m.AckTick = -1; }, false},
        {"send time not finite", [](peer::InputMessage& m) { m.SendTime = std::nan(""); }, false},
        {"too many records", [](peer::InputMessage& m) { m.Records.assign(peer::MaxInputRecords + 1, {1, Bytes(4)}); },
         false},
        {"record too long", [](peer::InputMessage& m) { m.Records[0].second.resize(NetworkInput::MaxBytes + 1); },
         false},
    };
    for (const auto& c : cases) {
        // Each case changes its own copy, so only one rule is broken at a time and "as it is"
        // stays a valid control.
        peer::InputMessage m = good;
        c.change(m);
        Bytes encoded = peer::EncodeInput(m);
        EXPECT_EQ(peer::Measure(m).Bytes, encoded.size()) << c.name;
        EXPECT_EQ(peer::Measure(m).Fits, c.fits) << c.name;
        auto back = peer::DecodeInput(encoded);
        EXPECT_EQ(back.has_value(), c.fits) << c.name;
        if (back) {
            EXPECT_EQ(back->Records, m.Records) << c.name;
        }
        // One extra byte must make even the valid message fail, which shows that DecodeInput
        // insists on using up its input.
        encoded.push_back(0);
        EXPECT_FALSE(peer::DecodeInput(encoded)) << c.name << ", with a trailing byte";
    }
}

}  // namespace
}  // namespace hs::net
