#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hs::mobile {

enum class IdentityTokenStatus { Valid, Malformed, BadSignature, Expired };

struct IdentityTokenCheck {
    IdentityTokenStatus Status = IdentityTokenStatus::Malformed;
    std::string UserId;
    std::int64_t ExpiresAtUnixSeconds = 0;
};

// Issues and checks identity tokens: "1.<user id>.<expiry>.<serial>.<mac>",
// the mac being the hex HMAC-SHA-256 of everything before it under the
// service's key. The identity service issues them; the cloud checks them with
// the same key. The key comes from the settings, never from the source.
class IdentityTokenSigner {
public:
    // An empty key throws ArgumentException.
    explicit IdentityTokenSigner(std::string key);

    std::string Issue(std::string_view userId, std::int64_t expiresAtUnixSeconds, std::uint64_t serial) const;
    // A token that expires at `now` or earlier is expired.
    IdentityTokenCheck Verify(std::string_view token, std::int64_t nowUnixSeconds) const;

    // User ids are 1 to 64 characters of [A-Za-z0-9].
    static bool IsValidUserId(std::string_view userId);

private:
    std::string Mac(std::string_view body) const;
    std::string key_;
};

// The identity service's settings: the signing key and the token life.
struct IdentitySettings {
    std::string SigningKey;
    std::int64_t TokenLifetimeSeconds = 3600;

    // The key from the environment variable HS_IDENTITY_KEY; without it one
    // random key per process (tokens then live only as long as the process).
    static IdentitySettings FromEnvironment();
};

}  // namespace hs::mobile
