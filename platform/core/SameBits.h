#pragma once

#include <cstring>
#include <type_traits>

namespace hs {

// Bit for bit: a NaN, a sign of zero or a rounding that differs is a
// change. For plain values of floats (float, Vector2/3, Quaternion).
template <typename T>
bool SameBits(const T& a, const T& b) {
    static_assert(std::is_trivially_copyable_v<T>, "compare plain values");
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace hs
