/*
 * Checks hashing, message authentication, hex conversion and random draws against known answers,
 * bad input and statistical coverage. The digest and HMAC cases compare with published values
 * through the hex helpers, so a fault in Hex would show up there as well. The random tests cannot
 * predict a value; they check the range of each draw and that enough draws reach every possible
 * result.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/core/Hex.h"
#include "platform/core/SecureRandom.h"
#include "platform/core/Sha256.h"
#include "platform/core/Text.h"

namespace hs {
namespace {

// For literals in this file only: value() throws if the text is not valid hex.
std::vector<std::uint8_t> FromHex(std::string_view hex) { return Hex::Decode(hex).value(); }

TEST(Sha256, KnownDigests) {
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::vector<std::uint8_t> bytes = {'a', 'b', 'c'};
    // The byte and string overloads must agree on the same content.
    EXPECT_EQ(Sha256::Hash(bytes), Sha256::Hash(std::string("abc")));
}

TEST(Sha256, HmacMatchesRfc4231) {
    struct Case {
        std::vector<std::uint8_t> key;
        std::vector<std::uint8_t> data;
        const char* mac;
    };
    const std::string jefe = "Jefe";
    const std::string question = "what do ya want for nothing?";
    const std::string large = "Test Using Larger Than Block-Size Key - Hash Key First";
    // The three keys are 20, 4 and 131 bytes long. SHA-256 works on blocks of 64 bytes, so only
    // the last key is hashed before use.
    const Case cases[] = {
        {std::vector<std::uint8_t>(20, 0x0b), FromHex("4869205468657265"),
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {{jefe.begin(), jefe.end()}, {question.begin(), question.end()},
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::vector<std::uint8_t>(131, 0xaa), {large.begin(), large.end()},  // key longer than a block
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const auto& c : cases) EXPECT_EQ(Hex::Encode(HmacSha256(c.key, c.data)), c.mac);
    // cases[1] holds the same key and text as bytes, which ties the string overload to a known
    // answer.
    EXPECT_EQ(HmacSha256(jefe, question), HmacSha256(cases[1].key, cases[1].data));
    EXPECT_NO_THROW(HmacSha256("", ""));
}

TEST(Sha256, ConstantTimeEqualsComparesContentAndLength) {
    const auto mac = HmacSha256("k", "payload");
    auto tampered = mac;
    // Flips one bit in the last of 32 bytes, so a comparison that stopped early would still call
    // the two equal.
    tampered[31] ^= 1;
    EXPECT_TRUE(ConstantTimeEquals(mac, HmacSha256("k", "payload")));
    EXPECT_FALSE(ConstantTimeEquals(mac, tampered));
    // The first 16 bytes do match; only the length tells the two apart.
    EXPECT_FALSE(ConstantTimeEquals(mac, ByteView(mac.data(), 16)));
    EXPECT_TRUE(ConstantTimeEquals("", ""));
}

TEST(Hex, RoundTripAndBadInput) {
    const std::vector<std::uint8_t> bytes = {0x00, 0x01, 0xab, 0xff, 0x7f};
    EXPECT_EQ(Hex::Encode(bytes), "0001abff7f");
    EXPECT_EQ(Hex::Decode("0001ABff7F"), bytes);
    EXPECT_EQ(Hex::Decode(""), std::vector<std::uint8_t>{});
    // Covers an odd number of digits, letters outside hex, a "0x" prefix and spaces on either
    // side. The last entry is four bytes long, so its length is even and it has to be refused for
    // its content.
    for (const char* bad : {"abc", "0g", "0x01", " 01", "01 ", "\xC3\xA9\xC3\xA9"})
        EXPECT_EQ(Hex::Decode(bad), std::nullopt) << bad;
    EXPECT_EQ(Hex::DigitValue('F'), 15);
    EXPECT_EQ(Hex::DigitValue('g'), -1);
}

TEST(SecureRandom, DrawsStayInRangeAndCoverIt) {
    EXPECT_EQ(SecureRandom::Bytes(16).size(), 16u);
    // Two draws of 16 bytes agree by chance once in 2^128, so equality here would mean a repeating
    // source.
    EXPECT_NE(SecureRandom::Bytes(16), SecureRandom::Bytes(16));
    EXPECT_EQ(SecureRandom::Below(1), 0u);
    EXPECT_THROW(SecureRandom::Below(0), ArgumentOutOfRangeException);

    std::set<std::uint64_t> seen;
    // A given value stays unseen in 500 draws with a chance of (5/6)^500, below 10^-39, so the
    // count of 6 below is not left to luck.
    for (int i = 0; i < 500; ++i) {
        const auto v = SecureRandom::Below(6);
        ASSERT_LT(v, 6u);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 6u);
}

TEST(SecureRandom, CodesUseOnlyTheAlphabet) {
    const std::string alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::set<char> seen;
    // 100 codes of 6 make 600 draws over 32 symbols. The chance that any symbol is left out is
    // about 2 in ten million.
    for (int i = 0; i < 100; ++i) {
        const std::string code = SecureRandom::Code(6, alphabet);
        ASSERT_EQ(code.size(), 6u);
        for (char c : code) {
            ASSERT_NE(alphabet.find(c), std::string::npos) << code;
            seen.insert(c);
        }
    }
    EXPECT_EQ(seen.size(), alphabet.size());

    // Each of the two letters takes two bytes in UTF-8, so a code of 4 symbols is 8 bytes long.
    // Picking single bytes could split a letter and give invalid text.
    const std::string arabic = SecureRandom::Code(4, "\u0628\u062A");  // symbols are code points
    EXPECT_EQ(Text::Length(arabic), 4u);
    EXPECT_TRUE(Text::IsValidUtf8(arabic));
    EXPECT_EQ(SecureRandom::Code(0, alphabet), "");
    EXPECT_THROW(SecureRandom::Code(6, ""), ArgumentException);
}

}  // namespace
}  // namespace hs
