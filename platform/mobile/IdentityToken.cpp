/*
 * Builds signed identity tokens and checks them again, and supplies the key both sides need. Issue
 * joins the fields with dots and appends the mac; Verify splits the text, checks its shape, then
 * the mac, and last the expiry. Changing the body format in one of them makes the other reject or
 * misread tokens.
 */
#include "platform/mobile/IdentityToken.h"

#include <charconv>
#include <cstdlib>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/Hex.h"
#include "platform/core/SecureRandom.h"
#include "platform/core/Sha256.h"

namespace hs::mobile {
namespace {

// Empty parts are kept: "a..b" gives "a", "" and "b". The parts are views into `text`, which must
// outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = text.find(separator, start);
        if (dot == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
}

template <typename T>
bool ParseDigits(std::string_view text, T& out) {
    // 19 digits are as many as the largest signed 64-bit number has. A 19-digit value that is
    // still too large, such as 9999999999999999999, is caught by from_chars. Signs and spaces are
    // refused below.
    if (text.empty() || text.size() > 19) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

IdentityTokenSigner::IdentityTokenSigner(std::string key) : key_(std::move(key)) {
    if (key_.empty()) throw ArgumentException("The identity signing key is empty.", "key");
}

bool IdentityTokenSigner::IsValidUserId(std::string_view userId) {
    if (userId.empty() || userId.size() > 64) return false;
    for (char c : userId) {
        // Leaving out the dot matters: an id containing one would break the five-part split in
        // Verify.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!ok) return false;
    }
    return true;
}

std::string IdentityTokenSigner::Mac(std::string_view body) const { return Hex::Encode(HmacSha256(key_, body)); }

std::string IdentityTokenSigner::Issue(std::string_view userId, std::int64_t expiresAtUnixSeconds,
                                       std::uint64_t serial) const {
    if (!IsValidUserId(userId)) throw ArgumentException("The user id is not valid.", "userId");
    std::string body = "1." + std::string(userId) + "." + std::to_string(expiresAtUnixSeconds) + "." +
                       std::to_string(serial);
    return body + "." + Mac(body);
}

IdentityTokenCheck IdentityTokenSigner::Verify(std::string_view token, std::int64_t nowUnixSeconds) const {
    IdentityTokenCheck check;
    // Overlong text is dropped before any splitting or hashing; `check` still says Malformed here.
    if (token.size() > 512) return check;
    auto parts = Split(token, '.');
    std::int64_t expiry = 0;
    std::uint64_t serial = 0;
    // The mac is 32 bytes, hence 64 hex characters.
    if (parts.size() != 5 || parts[0] != "1" || !IsValidUserId(parts[1]) || !ParseDigits(parts[2], expiry) ||
        !ParseDigits(parts[3], serial) || parts[4].size() != 64)
        return check;
    // Cuts off the mac and the dot before it, so the mac is computed over the very characters
    // received, not over a rebuilt body.
    std::string_view body = token.substr(0, token.size() - parts[4].size() - 1);
    if (!ConstantTimeEquals(Mac(body), parts[4])) {
        check.Status = IdentityTokenStatus::BadSignature;
        return check;
    }
    // The user id and expiry are filled in only once the mac matches, so they are also set for an
    // expired token but stay empty for a bad signature.
    check.UserId = std::string(parts[1]);
    check.ExpiresAtUnixSeconds = expiry;
    check.Status = expiry <= nowUnixSeconds ? IdentityTokenStatus::Expired : IdentityTokenStatus::Valid;
    return check;
}

IdentitySettings IdentitySettings::FromEnvironment() {
    IdentitySettings settings;
    // A variable that is set but empty counts as missing, because the signer throws on an empty
    // key.
    if (const char* key = std::getenv("HS_IDENTITY_KEY"); key != nullptr && *key != '\0') {
        settings.SigningKey = key;
    } else {
        // One key for the whole process, so the cloud and every World agree.
        static const std::string processKey = Hex::Encode(SecureRandom::Bytes(32));
        settings.SigningKey = processKey;
    }
    return settings;
}

}  // namespace hs::mobile
