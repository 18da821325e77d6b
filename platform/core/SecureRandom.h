#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Exception.h"

namespace hs {

// The operating system's cryptographic generator failed, or a hash could not
// be computed.
HS_DECLARE_EXCEPTION(CryptographicException, Exception)

// Unpredictable values for whatever keeps something private or unique: room
// codes, resume ids, token secrets. Never seeded, never replayable; use
// hs::Random for game play. Every failure throws CryptographicException.
class SecureRandom {
public:
    static void Fill(std::span<std::uint8_t> out);
    static std::vector<std::uint8_t> Bytes(std::size_t count);
    // Uniform in [0, n), without modulo bias. n == 0 throws ArgumentOutOfRangeException.
    static std::uint64_t Below(std::uint64_t n);
    // `length` characters drawn independently and uniformly from the code
    // points of `alphabet`. An empty alphabet throws ArgumentException.
    static std::string Code(std::size_t length, std::string_view alphabet);
};

}  // namespace hs
