#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hs {

// How a peer asks to enter a room; one unsigned byte on the wire.
enum class RoomJoinMode : std::uint8_t {
    Player = 0,
    Spectator = 1,
};

// A decoded connection token. The default is a player with no resume id.
class ReconnectTokenData {
public:
    ReconnectTokenData() = default;
    ReconnectTokenData(RoomJoinMode joinMode, std::string resumeId)
        : joinMode_(joinMode), resumeId_(std::move(resumeId)) {}

    RoomJoinMode JoinMode() const { return joinMode_; }
    const std::string& ResumeId() const { return resumeId_; }

private:
    RoomJoinMode joinMode_ = RoomJoinMode::Player;
    std::string resumeId_;
};

// The 18-byte connection token every peer sends with its start request:
// version, join mode, then the 16 bytes of the resume id.
class ReconnectTokenCodec {
public:
    static constexpr std::uint8_t CurrentVersion = 2;
    static constexpr int ResumeIdByteCount = 16;
    static constexpr int TokenByteCount = 18;

    // Throws ArgumentOutOfRangeException ("joinMode") or ArgumentException
    // ("resumeId") on bad input.
    static std::vector<std::uint8_t> Encode(RoomJoinMode joinMode, std::string_view resumeId);
    // Strict; never throws. `token` absent is a plain false.
    static bool TryDecode(const std::vector<std::uint8_t>* token, ReconnectTokenData& data);
    static bool TryDecode(std::span<const std::uint8_t> token, ReconnectTokenData& data);

    static std::string CreateResumeId();
    // At least 1: the first 8 bytes, big-endian, with the top bit cleared.
    static std::int64_t CreatePlayerUniqueId(std::string_view resumeId);

    static bool IsValidResumeId(std::string_view text);
    static bool IsSupportedJoinMode(RoomJoinMode mode);
    static std::string ToHex(std::span<const std::uint8_t> bytes);
    // Accepts exactly 32 hex digits of either case.
    static bool TryParseHex(std::string_view text, std::optional<std::array<std::uint8_t, 16>>& bytes);
    static int HexValue(char16_t c);
};

}  // namespace hs
