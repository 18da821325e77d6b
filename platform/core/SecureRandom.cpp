/*
 * Draws random bytes from OpenSSL and shapes them into bounded numbers and codes. Everything goes
 * through Fill: Bytes fills a new vector, Below reads eight bytes as an integer, and Code calls
 * Below once for each character.
 */
#include "platform/core/SecureRandom.h"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <climits>

#include "platform/core/Text.h"

namespace hs {

void SecureRandom::Fill(std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // RAND_bytes takes its count as an int, so larger spans are filled in pieces.
        const std::size_t chunk = std::min<std::size_t>(out.size() - done, INT_MAX);
        if (RAND_bytes(out.data() + done, static_cast<int>(chunk)) != 1) {
            char reason[256] = "unknown error";
            if (const unsigned long code = ERR_get_error()) ERR_error_string_n(code, reason, sizeof reason);
            throw CryptographicException(std::string("The secure random source failed: ") + reason);
        }
        done += chunk;
    }
}

std::vector<std::uint8_t> SecureRandom::Bytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    Fill(bytes);
    return bytes;
}

std::uint64_t SecureRandom::Below(std::uint64_t n) {
    if (n == 0) throw ArgumentOutOfRangeException("n", "The bound must be positive.");
    // Draws below 2^64 mod n would make the low results more likely; redraw them.
    const std::uint64_t threshold = (0 - n) % n;
    // For n = 10 the threshold is 6; the values from 6 up number 2^64 - 6, a multiple of 10, so
    // each remainder is equally likely.
    std::uint64_t r = 0;
    do {
        Fill(std::span(reinterpret_cast<std::uint8_t*>(&r), sizeof r));
    } while (r < threshold);
    return r % n;
}

std::string SecureRandom::Code(std::size_t length, std::string_view alphabet) {
    // Decoding first makes a multi-byte symbol one choice; a symbol listed twice is twice as
    // likely.
    const std::u32string symbols = Text::CodePoints(alphabet);
    if (symbols.empty()) throw ArgumentException("The alphabet must not be empty.", "alphabet");
    std::u32string code(length, U'\0');
    for (char32_t& c : code) c = symbols[Below(symbols.size())];
    return Text::FromCodePoints(code);
}

}  // namespace hs
