/*
 * Converts between a resume id, written as hexadecimal text, and the binary token a peer presents
 * when it connects, and derives the numeric player id from the same resume id. Encoding and
 * deriving throw on bad input, since their caller supplies it, while decoding and the validity
 * tests answer with false.
 */
#include "rooms/ReconnectTokenCodec.h"

#include "platform/core/Exception.h"
#include "platform/core/Hex.h"
#include "platform/core/SecureRandom.h"

namespace hs {

namespace {
constexpr const char* kBadResumeId = "Resume ID must be exactly 32 hexadecimal characters.";

std::array<std::uint8_t, 16> ParseResumeIdOrThrow(std::string_view resumeId) {
    std::optional<std::array<std::uint8_t, 16>> bytes;
    if (!ReconnectTokenCodec::TryParseHex(resumeId, bytes)) throw ArgumentException(kBadResumeId, "resumeId");
    return *bytes;
}
}  // namespace

// The token is one version byte, one join mode byte and then the sixteen id bytes; TryDecode reads
// the same layout, so the two must change together.
std::vector<std::uint8_t> ReconnectTokenCodec::Encode(RoomJoinMode joinMode, std::string_view resumeId) {
    if (!IsSupportedJoinMode(joinMode)) throw ArgumentOutOfRangeException("joinMode");
    auto id = ParseResumeIdOrThrow(resumeId);
    std::vector<std::uint8_t> token(TokenByteCount);
    token[0] = CurrentVersion;
    token[1] = static_cast<std::uint8_t>(joinMode);
    std::copy(id.begin(), id.end(), token.begin() + 2);
    return token;
}

bool ReconnectTokenCodec::TryDecode(const std::vector<std::uint8_t>* token, ReconnectTokenData& data) {
    if (!token) {
        data = {};
        return false;
    }
    return TryDecode(std::span<const std::uint8_t>(*token), data);
}

bool ReconnectTokenCodec::TryDecode(std::span<const std::uint8_t> token, ReconnectTokenData& data) {
    data = {};
    // The length is tested first, which keeps the reads of the first two bytes in range. On
    // failure the caller is left with emptied data, not a previous result.
    if (token.size() != static_cast<std::size_t>(TokenByteCount) || token[0] != CurrentVersion || token[1] > 1)
        return false;
    data = ReconnectTokenData(static_cast<RoomJoinMode>(token[1]), ToHex(token.subspan(2)));
    return true;
}

std::string ReconnectTokenCodec::CreateResumeId() {
    std::array<std::uint8_t, ResumeIdByteCount> bytes{};
    SecureRandom::Fill(bytes);
    return ToHex(bytes);
}

// Reads the first eight id bytes with the highest first, so an id beginning 0000000000000102 gives
// 258. The same resume id gives the same player id each time.
std::int64_t ReconnectTokenCodec::CreatePlayerUniqueId(std::string_view resumeId) {
    auto id = ParseResumeIdOrThrow(resumeId);
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value = (value << 8) | id[i];
    // Clearing the top bit keeps the signed result from being negative. Eight bytes of 80 00 00 00
    // 00 00 00 00 then become 0, which records use for a missing id, so 1 is returned instead.
    value &= 0x7FFF'FFFF'FFFF'FFFFull;
    return value == 0 ? 1 : static_cast<std::int64_t>(value);
}

bool ReconnectTokenCodec::IsValidResumeId(std::string_view text) {
    std::optional<std::array<std::uint8_t, 16>> bytes;
    return TryParseHex(text, bytes);
}

bool ReconnectTokenCodec::IsSupportedJoinMode(RoomJoinMode mode) { return static_cast<std::uint8_t>(mode) < 2; }

std::string ReconnectTokenCodec::ToHex(std::span<const std::uint8_t> bytes) { return Hex::Encode(bytes); }

bool ReconnectTokenCodec::TryParseHex(std::string_view text, std::optional<std::array<std::uint8_t, 16>>& bytes) {
    bytes.reset();
    // Also bounds the copy below, which writes into a fixed array.
    if (text.size() != 2 * ResumeIdByteCount) return false;
    auto decoded = Hex::Decode(text);
    if (!decoded) return false;
    bytes.emplace();
    std::copy(decoded->begin(), decoded->end(), bytes->begin());
    return true;
}

int ReconnectTokenCodec::HexValue(char16_t c) {
    // Tested before narrowing: U+0141 cut to one byte would otherwise pass as the letter A.
    return c < 0x80 ? Hex::DigitValue(static_cast<char>(c)) : -1;
}

}  // namespace hs
