/*
 * Pins the binary reconnect token and the values derived from a resume id. A token has 18 bytes:
 * the version 2, the join mode and the 16 bytes of the id. Encode throws on bad arguments, while
 * TryDecode and TryParseHex report failure by returning false and leave an empty output.
 */
#include <gtest/gtest.h>

#include "platform/core/Exception.h"
#include "rooms/ReconnectTokenCodec.h"

namespace hs {
namespace {

using Codec = ReconnectTokenCodec;
const std::string kId = "00112233445566778899aabbccddeeff";

std::vector<std::uint8_t> ValidToken() { return Codec::Encode(RoomJoinMode::Spectator, kId); }

// Upper-case digits go in and lower-case ones come out, so ids compare equal as text after a round
// trip. Bytes 2 and 17 are the first and last id bytes, here 00 and ff.
TEST(ReconnectTokenCodec, RoundTripsBothJoinModesAndLowersTheId) {
    for (auto mode : {RoomJoinMode::Player, RoomJoinMode::Spectator}) {
        auto token = Codec::Encode(mode, "00112233445566778899AABBCCDDEEFF");
        ASSERT_EQ(token.size(), 18u);
        EXPECT_EQ(token[0], 2);
        EXPECT_EQ(token[2], 0x00);
        EXPECT_EQ(token[17], 0xff);
        ReconnectTokenData data;
        ASSERT_TRUE(Codec::TryDecode(&token, data));
        EXPECT_EQ(data.JoinMode(), mode);
        EXPECT_EQ(data.ResumeId(), kId);
    }
}

TEST(ReconnectTokenCodec, DecodeRejectsMalformedTokensAndResetsTheOutput) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> token;
    };
    // Changes one byte of a valid token, so a refusal can only come from that byte.
    auto with = [](std::size_t index, std::uint8_t value) {
        auto t = ValidToken();
        t[index] = value;
        return t;
    };
    // Cuts the token or pads it with zeros, leaving the header bytes that remain valid.
    auto sized = [](std::size_t n) {
        auto t = ValidToken();
        t.resize(n, 0);
        return t;
    };
    const Case cases[] = {
        {"17 bytes", sized(17)}, {"19 bytes", sized(19)},   {"empty", {}},
        {"version 1", with(0, 1)}, {"version 3", with(0, 3)}, {"join mode 2", with(1, 2)},
        {"join mode 255", with(1, 255)},
    };
    for (const auto& c : cases) {
        // Starts with non-default contents, so that the reset on failure can be seen.
        ReconnectTokenData data(RoomJoinMode::Spectator, kId);
        EXPECT_FALSE(Codec::TryDecode(&c.token, data)) << c.name;
        EXPECT_EQ(data.JoinMode(), RoomJoinMode::Player) << c.name;
        EXPECT_TRUE(data.ResumeId().empty()) << c.name;
    }
    ReconnectTokenData data;
    EXPECT_FALSE(Codec::TryDecode(nullptr, data));
}

TEST(ReconnectTokenCodec, BadResumeIdsAreRejectedEverywhere) {
    const std::string bad[] = {
        std::string(31, 'a'), std::string(33, 'a'), "", "g" + std::string(31, '0'), " " + std::string(31, '0'),
        // A multi-byte character must not pass as two hex digits.
        "\xc3\xa9" + std::string(30, '0'),
    };
    for (const auto& id : bad) {
        EXPECT_FALSE(Codec::IsValidResumeId(id)) << id;
        std::optional<std::array<std::uint8_t, 16>> bytes;
        EXPECT_FALSE(Codec::TryParseHex(id, bytes));
        EXPECT_FALSE(bytes.has_value());
        // Caught by hand instead of with EXPECT_THROW, because the parameter name and the full
        // message are checked too.
        try {
            Codec::Encode(RoomJoinMode::Player, id);
            ADD_FAILURE() << "Encode accepted " << id;
        } catch (const ArgumentException& e) {
            EXPECT_EQ(e.ParamName(), "resumeId");
            EXPECT_EQ(e.Message(), "Resume ID must be exactly 32 hexadecimal characters. (Parameter 'resumeId')");
        }
        EXPECT_THROW(Codec::CreatePlayerUniqueId(id), ArgumentException);
    }
}

TEST(ReconnectTokenCodec, JoinModeIsCheckedBeforeTheResumeId) {
    try {
        // Both arguments are bad, so the exception shows which check runs first.
        Codec::Encode(static_cast<RoomJoinMode>(2), "not hex");
        FAIL();
    } catch (const ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "joinMode");
    }
    EXPECT_FALSE(Codec::IsSupportedJoinMode(static_cast<RoomJoinMode>(2)));
}

// The id's first 16 digits are read as a big-endian number, the sign bit is cleared and a result
// of 0 becomes 1. So a leading 8 followed by zeros gives 1, sixteen f digits give the 64-bit
// maximum, and 0102 gives 256 + 2 = 258 whatever the second half holds.
TEST(ReconnectTokenCodec, PlayerUniqueIdIsPositiveAndNeverZero) {
    struct Case {
        std::string id;
        std::int64_t expected;
    };
    const Case cases[] = {
        {std::string(32, '0'), 1},
        {"8" + std::string(31, '0'), 1},
        {std::string(16, 'f') + std::string(16, '0'), 9223372036854775807},
        {"0000000000000102" + std::string(16, 'f'), 258},
    };
    for (const auto& c : cases) EXPECT_EQ(Codec::CreatePlayerUniqueId(c.id), c.expected) << c.id;
}

TEST(ReconnectTokenCodec, CreatedResumeIdsAreValidLowerHexAndDistinct) {
    auto a = Codec::CreateResumeId();
    auto b = Codec::CreateResumeId();
    EXPECT_TRUE(Codec::IsValidResumeId(a));
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
}

TEST(ReconnectTokenCodec, HexValue) {
    // The last two are not ASCII. Cut to one byte, 0x0130 would become 0x30, the digit 0, so the
    // comparison must use the full 16 bits.
    const std::pair<char16_t, int> cases[] = {{u'0', 0}, {u'9', 9}, {u'a', 10}, {u'F', 15}, {u'g', -1}, {u' ', -1},
                                              {u'\x0660', -1}, {static_cast<char16_t>(0x0130), -1}};
    for (auto [c, v] : cases) EXPECT_EQ(Codec::HexValue(c), v) << static_cast<int>(c);
}

}  // namespace
}  // namespace hs
