// The connection token a joining peer sends, read as bytes and as resume-id
// text. Decoding never throws; whatever decodes encodes back to the same
// bytes, and a resume id the parser accepts reads back in lower case.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/Exception.h"
#include "rooms/ReconnectTokenCodec.h"

using hs::ReconnectTokenCodec;
using hs::ReconnectTokenData;

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

// 32 digits spell the 16 bytes of a resume id.
bool IsLowerHex(const std::string& text) {
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

void AsToken(std::span<const std::uint8_t> bytes) {
    // Starts from values that a failed decode must replace: afterwards the mode has to be Player
    // and the id empty, with nothing stale left.
    ReconnectTokenData data(hs::RoomJoinMode::Spectator, "stale");
    if (!ReconnectTokenCodec::TryDecode(bytes, data)) {
        Require(data.JoinMode() == hs::RoomJoinMode::Player && data.ResumeId().empty());
        return;
    }
    // One version byte, one mode byte of 0 or 1 and 16 id bytes make 18. The size is compared
    // first, so the indexing stays in range.
    Require(bytes.size() == 18 && bytes[0] == ReconnectTokenCodec::CurrentVersion && bytes[1] <= 1);
    Require(IsLowerHex(data.ResumeId()));
    const auto again = ReconnectTokenCodec::Encode(data.JoinMode(), data.ResumeId());
    // Given both ends, equal compares the lengths as well as the bytes.
    Require(std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()));
    Require(ReconnectTokenCodec::CreatePlayerUniqueId(data.ResumeId()) >= 1);
}

void AsResumeId(std::string_view text) {
    std::optional<std::array<std::uint8_t, 16>> parsed;
    const bool valid = ReconnectTokenCodec::TryParseHex(text, parsed);
    // The parser's result, its output and the separate validity check must all agree.
    Require(valid == parsed.has_value() && valid == ReconnectTokenCodec::IsValidResumeId(text));
    if (!valid) {
        try {
            ReconnectTokenCodec::Encode(hs::RoomJoinMode::Player, text);
            // Reached only if Encode accepted a bad id. Require aborts and does not throw, so the
            // catch below cannot hide it.
            Require(false);
        } catch (const hs::ArgumentException& e) {
            Require(e.ParamName() == "resumeId");
        }
        return;
    }
    std::string lower(text);
    // Upper case is accepted on input but written back in lower case, so "AB" returns as "ab". The
    // cast matters because tolower is undefined for negative values.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Require(ReconnectTokenCodec::ToHex(*parsed) == lower);
    for (std::size_t i = 0; i < text.size(); ++i) Require(ReconnectTokenCodec::HexValue(text[i]) >= 0);
    Require(ReconnectTokenCodec::CreatePlayerUniqueId(text) >= 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    AsToken(bytes);
    AsResumeId(std::string_view(reinterpret_cast<const char*>(data), size));
    // Two bytes as one UTF-16 code unit: only ASCII digits and letters count.
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        // The low byte comes first: 0x41 0x00 is the letter A with value 10, while 0x41 0x01 is
        // U+0141 and must give -1, not be cut down to A. An odd last byte is left out.
        const auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        const int value = ReconnectTokenCodec::HexValue(unit);
        Require(value >= -1 && value <= 15);
        // The ASCII test runs first, so isxdigit only sees values it is defined for.
        if (value >= 0) Require(unit < 0x80 && std::isxdigit(static_cast<int>(unit)));
    }
    return 0;
}
