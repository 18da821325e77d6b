/*
 * Wraps a session's player number in a comparable, hashable value that also converts explicitly to
 * bool.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace hs::net {

// A player of one session: 1, 2, 3, ... in join order, never reused within
// the session; 0 is none.
struct PlayerRef {
    std::int32_t RawEncoded = 0;

    static constexpr PlayerRef None() { return {}; }
    static constexpr PlayerRef FromIndex(std::int32_t id) { return PlayerRef{id}; }

    constexpr std::int32_t PlayerId() const { return RawEncoded; }
    constexpr bool IsNone() const { return RawEncoded == 0; }
    // Not the opposite of IsNone: a negative number, which the type can hold, is neither none nor
    // a real player.
    constexpr bool IsRealPlayer() const { return RawEncoded > 0; }
    explicit constexpr operator bool() const { return IsRealPlayer(); }

    // "[Player:3]", "[Player:None]".
    std::string ToString() const;

    friend constexpr bool operator==(PlayerRef a, PlayerRef b) = default;
    friend constexpr auto operator<=>(PlayerRef a, PlayerRef b) = default;
};

}  // namespace hs::net

template <>
struct std::hash<hs::net::PlayerRef> {
    // Hashes the same field that equality compares, so equal players share a bucket in unordered
    // containers.
    std::size_t operator()(hs::net::PlayerRef p) const noexcept { return std::hash<std::int32_t>{}(p.RawEncoded); }
};
