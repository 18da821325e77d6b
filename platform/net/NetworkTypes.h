#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/Text.h"

namespace hs::net {

// A 32-bit boolean: one word of networked state.
struct NetworkBool {
    std::uint32_t Value = 0;

    NetworkBool() = default;
    NetworkBool(bool v) : Value(v ? 1u : 0u) {}
    operator bool() const { return Value != 0; }
    friend bool operator==(NetworkBool a, NetworkBool b) { return (a.Value != 0) == (b.Value != 0); }
};

// A text of at most N characters (code points) in N + 1 words: the length,
// then one code point a word. A longer text is cut on write.
template <std::size_t N>
struct NetworkString {
    std::uint32_t Length = 0;
    std::array<std::uint32_t, N> CodePoints{};

    NetworkString() = default;
    NetworkString(std::string_view utf8) { Set(utf8); }

    static constexpr std::size_t Capacity = N;

    void Set(std::string_view utf8) {
        std::u32string points = Text::CodePoints(utf8);
        Length = static_cast<std::uint32_t>(std::min(points.size(), N));
        CodePoints.fill(0);
        for (std::size_t i = 0; i < Length; ++i) CodePoints[i] = static_cast<std::uint32_t>(points[i]);
    }
    NetworkString& operator=(std::string_view utf8) {
        Set(utf8);
        return *this;
    }
    // A length read from the wire is clamped to the capacity.
    std::string Value() const {
        std::u32string points;
        std::size_t n = std::min<std::size_t>(Length, N);
        for (std::size_t i = 0; i < n; ++i) points.push_back(static_cast<char32_t>(CodePoints[i]));
        return Text::FromCodePoints(points);
    }
    operator std::string() const { return Value(); }
    friend bool operator==(const NetworkString& a, const NetworkString& b) = default;
};

// Word count of a networked state block.
template <typename Block>
constexpr std::size_t WordCount() {
    static_assert(std::is_trivially_copyable_v<Block> && std::is_standard_layout_v<Block>,
                  "a networked state block is a standard-layout, trivially copyable struct");
    static_assert(sizeof(Block) % 4 == 0, "a networked state block is made of 32-bit words");
    return sizeof(Block) / 4;
}

}  // namespace hs::net
