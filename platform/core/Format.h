#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/Exception.h"
#include "platform/core/Text.h"

namespace hs {

// Enumerations print by name through a free function found by
// argument-dependent lookup, declared beside the enumeration:
//
//   namespace hs::net {
//   enum class ShutdownReason { ... };
//   std::string ToString(ShutdownReason reason);
//   }
//
// An enumeration without one, or a value it names "", prints as its number.
namespace format_adl {
void ToString() = delete;  // hides hs::ToString: only the enumeration's own namespace counts

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { ToString(e) };
    requires std::constructible_from<std::string, decltype(ToString(e))>;
};

template <NamedEnum E>
std::string Name(E e) {
    return std::string(ToString(e));
}
}  // namespace format_adl

// One formatted argument, held only for the length of one Format call.
class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Single, Double, Bool, Text, Enum };

    // `bits` is the width of the original type, for hex of negative numbers.
    static FormatArg Signed(std::int64_t v, int bits = 64) { FormatArg a(Kind::Signed, v); a.bits_ = bits; return a; }
    static FormatArg Unsigned(std::uint64_t v) { FormatArg a(Kind::Unsigned); a.unsigned_ = v; return a; }
    static FormatArg Single(float v) { FormatArg a(Kind::Single); a.real_ = v; return a; }
    static FormatArg Double(double v) { FormatArg a(Kind::Double); a.real_ = v; return a; }
    static FormatArg Bool(bool v) { return FormatArg(Kind::Bool, v ? 1 : 0); }
    static FormatArg Text(std::string_view v) { FormatArg a(Kind::Text); a.text_ = v; return a; }
    static FormatArg OwnedText(std::string v) { FormatArg a(Kind::Text); a.owned_ = std::move(v); a.isOwned_ = true; return a; }
    static FormatArg Enum(std::int64_t v, std::string name) {
        FormatArg a(Kind::Enum, v);
        a.owned_ = std::move(name);
        a.isOwned_ = true;
        return a;
    }

    Kind kind() const { return kind_; }
    std::int64_t signedValue() const { return signed_; }
    std::uint64_t unsignedValue() const { return unsigned_; }
    int bits() const { return bits_; }
    double realValue() const { return real_; }
    // Text, or the enumeration's name (empty when it has none).
    std::string_view text() const { return isOwned_ ? std::string_view(owned_) : text_; }

private:
    explicit FormatArg(Kind kind, std::int64_t v = 0) : kind_(kind), signed_(v) {}

    Kind kind_;
    std::int64_t signed_ = 0;
    std::uint64_t unsigned_ = 0;
    double real_ = 0;
    std::string_view text_;
    std::string owned_;
    bool isOwned_ = false;
    int bits_ = 64;
};

template <typename T>
FormatArg MakeFormatArg(const T& value) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>) {
        return FormatArg::Bool(value);
    } else if constexpr (std::is_same_v<U, char>) {
        return FormatArg::Text(std::string_view(&value, 1));
    } else if constexpr (std::is_same_v<U, char32_t> || std::is_same_v<U, char16_t>) {
        return FormatArg::OwnedText(Text::FromCodePoint(value));
    } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
        return FormatArg::Signed(value, static_cast<int>(sizeof(U) * 8));
    } else if constexpr (std::is_integral_v<U>) {
        return FormatArg::Unsigned(value);
    } else if constexpr (std::is_same_v<U, float>) {
        return FormatArg::Single(value);
    } else if constexpr (std::is_floating_point_v<U>) {
        return FormatArg::Double(static_cast<double>(value));
    } else if constexpr (std::is_enum_v<U>) {
        const auto number = static_cast<std::int64_t>(static_cast<std::underlying_type_t<U>>(value));
        if constexpr (format_adl::NamedEnum<U>) {
            return FormatArg::Enum(number, format_adl::Name(value));
        } else {
            return FormatArg::Enum(number, {});
        }
    } else if constexpr (std::is_array_v<U> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<U>>, char>) {
        return FormatArg::Text(std::string_view(value));
    } else if constexpr (std::is_pointer_v<U>) {
        static_assert(std::is_same_v<U, const char*> || std::is_same_v<U, char*>,
                      "only C strings can be formatted through a pointer");
        return FormatArg::Text(value ? std::string_view(value) : std::string_view());
    } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
        return FormatArg::Text(std::string_view(value));
    } else if constexpr (requires { { value.ToString() } -> std::convertible_to<std::string>; }) {
        return FormatArg::OwnedText(std::string(value.ToString()));
    } else {
        static_assert(sizeof(U) == 0, "this type cannot be formatted: give it a ToString() member");
    }
}

// The composite format of the original runtime, culture-invariant:
//   {n}           argument n (any may be used many times or not at all)
//   {n,w} {n,-w}  right- or left-aligned in w characters
//   {n:F2}        fixed decimals, halves rounded away from zero
//   {n:D3}        integer with at least 3 digits
//   {n:X2} {n:x2} integer in hex
//   {n:00} {n:0.0} at least that many digits before and exactly that many after the point
//   {{ and }}     literal braces
// Booleans print "True"/"False", enumerations by name (see above), floats
// without a format as the shortest text that reads back to the same value
// ("0.1", "1", "1E-05"). Negative values keep their sign even when they round
// to zero ("-0.0"), and so does negative zero ("-0"), as the current runtime
// prints them. A bad pattern or a format that does not fit its argument throws
// FormatException. The pattern is always the program's own text: player text
// is only ever an argument.
std::string FormatArgs(std::string_view pattern, std::span<const FormatArg> args);

template <typename... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return FormatArgs(pattern, {});
    } else {
        const FormatArg list[] = {MakeFormatArg(args)...};
        return FormatArgs(pattern, list);
    }
}

// One argument with a format from the table above ("" for the default).
std::string FormatValue(const FormatArg& arg, std::string_view format = {});

// Enumerations are left to their own ToString (see above) and EnumName, so
// that this one never answers the lookup for an enumeration's name.
template <typename T>
    requires(!std::is_enum_v<T>)
std::string ToString(const T& value, std::string_view format = {}) {
    return FormatValue(MakeFormatArg(value), format);
}

// The name of an enumeration value, or its number when it has none.
template <typename E>
    requires std::is_enum_v<E>
std::string EnumName(E value) {
    return FormatValue(MakeFormatArg(value));
}

}  // namespace hs
