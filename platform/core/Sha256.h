#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/core/Hex.h"

namespace hs {

using Sha256Digest = std::array<std::uint8_t, 32>;

// Failures of the crypto library throw CryptographicException (SecureRandom.h).
class Sha256 {
public:
    static Sha256Digest Hash(ByteView data);
};

// Lower-case hex of the SHA-256 digest.
std::string Sha256Hex(ByteView data);

Sha256Digest HmacSha256(ByteView key, ByteView data);

// Compares in time that depends only on the lengths, so a signature check
// does not tell how many leading bytes were right. Different lengths are unequal.
bool ConstantTimeEquals(ByteView a, ByteView b);

}  // namespace hs
