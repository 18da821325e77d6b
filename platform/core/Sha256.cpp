/*
 * Computes SHA-256 digests and HMACs through OpenSSL and compares byte strings in constant time.
 * Inputs pass through NonNull before reaching the library, and a failed call or an unexpected
 * output length throws, so no partly filled digest is returned.
 */
#include "platform/core/Sha256.h"

#include <climits>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "platform/core/SecureRandom.h"

namespace hs {
namespace {

// OpenSSL reads a null pointer as "no data given" in places; an empty input
// still needs a valid address.
const std::uint8_t* NonNull(ByteView bytes) {
    // Static, so the address stays valid after the return; with a length of 0 the byte is not
    // read.
    static const std::uint8_t empty = 0;
    return bytes.data() ? bytes.data() : &empty;
}

}  // namespace

Sha256Digest Sha256::Hash(ByteView data) {
    Sha256Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(NonNull(data), data.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size())
        throw CryptographicException("SHA-256 could not be computed.");
    return digest;
}

std::string Sha256Hex(ByteView data) { return Hex::Encode(Sha256::Hash(data)); }

Sha256Digest HmacSha256(ByteView key, ByteView data) {
    // HMAC takes the key length as an int, so the size is checked before the cast below.
    if (key.size() > static_cast<std::size_t>(INT_MAX)) throw ArgumentException("The key is too long.", "key");
    Sha256Digest mac{};
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), NonNull(key), static_cast<int>(key.size()), NonNull(data), data.size(), mac.data(),
              &length) ||
        length != mac.size())
        throw CryptographicException("HMAC-SHA256 could not be computed.");
    return mac;
}

bool ConstantTimeEquals(ByteView a, ByteView b) {
    // CRYPTO_memcmp takes one length for both, so the sizes must match first. Two empty views are
    // equal.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(NonNull(a), NonNull(b), a.size()) == 0;
}

}  // namespace hs
