#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace hs {

// Read-only bytes from anything contiguous with one-byte elements (strings,
// byte vectors and arrays, spans), so hashing and encoding take either.
class ByteView {
public:
    ByteView() = default;
    ByteView(const void* data, std::size_t size) : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}
    ByteView(const char* text) : ByteView(std::string_view(text ? text : "")) {}
    template <std::ranges::contiguous_range R>
        requires(!std::is_array_v<std::remove_cvref_t<R>> && sizeof(std::ranges::range_value_t<R>) == 1)
    ByteView(const R& range) : data_(reinterpret_cast<const std::uint8_t*>(std::ranges::data(range))),
                               size_(std::ranges::size(range)) {}

    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::uint8_t* begin() const { return data_; }
    const std::uint8_t* end() const { return data_ + size_; }
    std::span<const std::uint8_t> span() const { return {data_, size_}; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

namespace Hex {

// Two lower-case digits per byte.
std::string Encode(ByteView bytes);
// Upper or lower case, two digits per byte, nothing else (no prefix, no
// spaces); anything else gives nullopt.
std::optional<std::vector<std::uint8_t>> Decode(std::string_view hex);
// 0-15, or -1 for a character that is not a hex digit.
int DigitValue(char c);

}  // namespace Hex
}  // namespace hs
