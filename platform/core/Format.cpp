/*
 * Expands patterns such as "{0,8:F2}" into text. FormatArgs walks the pattern and hands each
 * item's argument and format text to FormatValue, which picks a path by the argument's kind;
 * numbers go through ParseSpec and then FormatReal or FormatInteger. Malformed patterns, missing
 * arguments and unsupported specifiers end in a FormatException, so no partial text is returned.
 * The number code builds digits by hand from to_chars and to_string output.
 */
#include "platform/core/Format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/core/Text.h"

namespace hs {
namespace {

constexpr const char* kBadPattern = "Input string was not in a correct format.";
constexpr const char* kBadIndex =
    "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.";
constexpr const char* kBadSpecifier = "Format specifier was invalid.";
// Far more than any text needs; keeps a typo from asking for a huge buffer.
constexpr int kMaxPrecision = 99;

// Not a letter, so it can share the letter field with the standard specifiers without a clash.
constexpr char kCustom = '0';

// A parsed format: a standard letter with an optional precision, or a custom
// pattern of zeros ("00", "0.0").
struct NumberFormat {
    char letter = 0;  // 0: default, kCustom: zeros
    // -1 means no precision was given, which differs from 0: "F" prints two decimals and "F0"
    // none.
    int precision = -1;
    int minIntegerDigits = 1;
};

// Checks only the shape of the format; whether a letter suits the value is decided later by
// FormatReal or FormatInteger. "00.0" becomes kCustom with minIntegerDigits 2 and precision 1, and
// "F3" becomes 'F' with precision 3.
NumberFormat ParseSpec(std::string_view format) {
    NumberFormat nf;
    if (format.empty()) return nf;
    if (format[0] == '0') {
        nf.letter = kCustom;
        std::size_t i = 0;
        nf.minIntegerDigits = 0;
        while (i < format.size() && format[i] == '0') ++nf.minIntegerDigits, ++i;
        nf.precision = 0;
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && format[i] == '0') ++nf.precision, ++i;
        }
        // Anything left after the zeros is an error, so "0.0#" throws. The upper limits also
        // protect the fixed buffer in FixedMagnitude.
        if (i != format.size() || nf.precision > kMaxPrecision || nf.minIntegerDigits > kMaxPrecision)
            throw FormatException(kBadSpecifier);
        return nf;
    }
    const char c = format[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) throw FormatException(kBadSpecifier);
    nf.letter = c;
    if (format.size() > 1) {
        int p = 0;
        const auto* end = format.data() + format.size();
        const auto [ptr, ec] = std::from_chars(format.data() + 1, end, p);
        // ptr must reach the end, so trailing text such as "F2x" is rejected instead of being
        // ignored.
        if (ec != std::errc() || ptr != end || p > kMaxPrecision) throw FormatException(kBadSpecifier);
        nf.precision = p;
    }
    return nf;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string ZeroPad(std::string digits, int minDigits) {
    // A negative minDigits, meaning no precision given, leaves the digits alone. Longer numbers
    // are never cut.
    if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    return digits;
}

// Integer digits and a fraction of `decimals` digits; the integer part padded
// to `minIntegerDigits` (a custom "0" pattern may ask for none before the point).
std::string Compose(std::string integerDigits, std::string_view fraction, int minIntegerDigits) {
    if (integerDigits == "0" && minIntegerDigits == 0 && !fraction.empty()) integerDigits.clear();
    std::string out = ZeroPad(std::move(integerDigits), minIntegerDigits);
    // No fraction means no point either, so "F0" gives "3" and not "3.".
    if (!fraction.empty()) {
        out += '.';
        out += fraction;
    }
    return out;
}

std::string NonFinite(double v) {
    if (std::isnan(v)) return "NaN";
    return v < 0 ? "-Infinity" : "Infinity";
}

// Exact decimal digits of |v| with `decimals` places, halves rounded away from
// zero. Printing 25 places more than kept is enough: no float or double lies
// closer than that to a half without being exactly on it, so the digit after
// the last kept one decides.
template <typename F>
std::string FixedMagnitude(F v, int decimals, int minIntegerDigits) {
    // The largest double has 309 integer digits; with the point and up to 99 + 25 decimals that is
    // 434 characters, within the 471 reserved here. Raising the extra 25 places or kMaxPrecision
    // needs this sum checked again.
    char buf[std::numeric_limits<double>::max_exponent10 + kMaxPrecision + 64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, decimals + 25);
    const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
    const std::size_t point = text.find('.');
    // Integer and kept decimal digits are joined without the point, so a carry can run straight
    // through both.
    std::string digits(text.substr(0, point));
    digits += text.substr(point + 1, static_cast<std::size_t>(decimals));
    if (text[point + 1 + static_cast<std::size_t>(decimals)] >= '5') {
        // Carries through trailing nines. For 9.96 with one decimal, digits is "99" and the next
        // digit is 6, so both turn to 0 and a leading 1 is added: "100", later split as "10.0".
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0) {
            digits.insert(0, 1, '1');
        } else {
            ++digits[i - 1];
        }
    }
    // Counted from the right after rounding, because a carry may have added an integer digit.
    const std::size_t integerCount = digits.size() - static_cast<std::size_t>(decimals);
    return Compose(digits.substr(0, integerCount), std::string_view(digits).substr(integerCount), minIntegerDigits);
}

template <typename F>
std::string FixedReal(F v, int decimals, int minIntegerDigits) {
    if (!std::isfinite(v)) return NonFinite(v);
    std::string magnitude = FixedMagnitude(v, decimals, minIntegerDigits);
    // The sign comes from the value before rounding, so -0.001 with two decimals prints "-0.00".
    return std::signbit(v) ? "-" + magnitude : magnitude;
}

// The shortest digits that read back to v, laid out as the original runtime
// does by default: plain notation unless the exponent is below -5 or beyond
// the type's precision (7 digits for float, 15 for double, or more when the
// shortest text has more), then "d.dddE+XX".
template <typename F>
std::string ShortestReal(F v) {
    if (!std::isfinite(v)) return NonFinite(v);
    char buf[64];
    // Without a precision argument, to_chars gives the fewest digits that read back to v. -1234.5
    // arrives as "-1.2345e+03", which is split below into the sign, the digits "12345" and the
    // exponent 3.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
    std::string out;
    if (text.front() == '-') {
        out = "-";
        text.remove_prefix(1);
    }
    const std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.') digits += c;
    int exponent = 0;
    const std::string_view expText = text.substr(e + 1);
    // from_chars does not accept a leading plus sign, so it is stepped over.
    std::from_chars(expText.data() + (expText.front() == '+' ? 1 : 0), expText.data() + expText.size(), exponent);

    const int count = static_cast<int>(digits.size());
    const int scale = exponent + 1;  // v = 0.digits x 10^scale
    const int maxDigits = std::max(count, std::is_same_v<F, float> ? 7 : 15);
    // As a double, 1e14 has scale 15 and prints in full, while 1e15 has scale 16 and becomes
    // "1E+15". At the small end 0.0001 has scale -3 and stays plain, while 0.00001 becomes
    // "1E-05".
    if (scale > maxDigits || scale < -3) {
        out += digits[0];
        if (count > 1) out += "." + digits.substr(1);
        out += exponent < 0 ? "E-" : "E+";
        out += ZeroPad(std::to_string(std::abs(exponent)), 2);
    } else if (scale <= 0) {
        out += "0." + std::string(static_cast<std::size_t>(-scale), '0') + digits;
    } else if (scale >= count) {
        // The digits end before the units place, so zeros fill the gap: 1200 has digits "12" and
        // scale 4, giving "12" + "00". Zero also comes here, as the single digit "0".
        out += digits + std::string(static_cast<std::size_t>(scale - count), '0');
    } else {
        // The point falls inside the digits: "12345" with scale 4 gives "1234.5".
        out += digits.substr(0, static_cast<std::size_t>(scale)) + "." + digits.substr(static_cast<std::size_t>(scale));
    }
    return out;
}

std::string FormatReal(const FormatArg& arg, const NumberFormat& nf) {
    const bool single = arg.kind() == FormatArg::Kind::Single;
    const double v = arg.realValue();
    const auto fixed = [&](int decimals, int minIntegerDigits) {
        // A Single is narrowed back to float before printing, so 0.1f gives "0.1" and not the
        // longer digits of its double value. The shortest-text branches below do the same.
        return single ? FixedReal(static_cast<float>(v), decimals, minIntegerDigits)
                      : FixedReal(v, decimals, minIntegerDigits);
    };
    switch (Upper(nf.letter)) {
        case 0:
        case 'R':
            // "R" with a precision is rejected, as is "G" with one above zero; "G0" means the same
            // as "G". Leaving the switch leads to the throw at the end.
            if (nf.precision >= 0 && nf.letter != 0) break;
            return single ? ShortestReal(static_cast<float>(v)) : ShortestReal(v);
        case 'G':
            if (nf.precision > 0) break;
            return single ? ShortestReal(static_cast<float>(v)) : ShortestReal(v);
        case 'F':
            return fixed(nf.precision < 0 ? 2 : nf.precision, 1);
        case kCustom:
            return fixed(nf.precision, nf.minIntegerDigits);
        default:
            break;
    }
    throw FormatException(kBadSpecifier);
}

// Works on the magnitude and adds the sign last, so zero padding goes between them: -5 with "D3"
// gives "-005". Hexadecimal is the exception and carries no sign.
std::string FormatInteger(const FormatArg& arg, const NumberFormat& nf) {
    const bool negative = arg.kind() != FormatArg::Kind::Unsigned && arg.signedValue() < 0;
    // Negating in unsigned arithmetic also works for the lowest 64-bit value, whose magnitude does
    // not fit in a signed integer.
    const std::uint64_t magnitude =
        arg.kind() == FormatArg::Kind::Unsigned ? arg.unsignedValue()
        : negative ? 0 - static_cast<std::uint64_t>(arg.signedValue())
                   : static_cast<std::uint64_t>(arg.signedValue());
    const std::string sign = negative ? "-" : "";
    const std::string digits = std::to_string(magnitude);
    switch (Upper(nf.letter)) {
        case 0:
        case 'G':
            return sign + digits;
        case 'D':
            return sign + ZeroPad(digits, nf.precision);
        case 'F':
            // An integer has no fraction to round, so the decimals are just zeros: 42 with "F"
            // gives "42.00".
            return sign + Compose(digits, std::string(static_cast<std::size_t>(nf.precision < 0 ? 2 : nf.precision), '0'), 1);
        case kCustom:
            return sign + Compose(digits, std::string(static_cast<std::size_t>(nf.precision), '0'), nf.minIntegerDigits);
        case 'X': {
            // Negative numbers print their two's complement in the type's width.
            std::uint64_t bits = static_cast<std::uint64_t>(arg.signedValue());
            if (arg.kind() == FormatArg::Kind::Unsigned) bits = arg.unsignedValue();
            // Drops the sign-extended upper bits, so -1 in an 8-bit type gives "FF". A 64-bit
            // value skips the mask because shifting by the full width is undefined.
            if (arg.kind() != FormatArg::Kind::Unsigned && arg.bits() < 64) bits &= (std::uint64_t{1} << arg.bits()) - 1;
            const char* alphabet = nf.letter == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
            std::string hex;
            // Runs at least once, so zero prints "0" and not an empty string.
            do {
                hex.insert(hex.begin(), alphabet[bits & 0xF]);
                bits >>= 4;
            } while (bits != 0);
            return ZeroPad(hex, nf.precision);
        }
        default:
            throw FormatException(kBadSpecifier);
    }
}

// Reads digits at i and leaves i on the first character after them. At least one digit is
// required, so "{}" and "{ 0}" both throw.
std::size_t ParseNumber(std::string_view pattern, std::size_t& i) {
    if (i >= pattern.size() || pattern[i] < '0' || pattern[i] > '9') throw FormatException(kBadPattern);
    std::size_t n = 0;
    while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') {
        n = n * 10 + static_cast<std::size_t>(pattern[i++] - '0');
        // Checked after each digit, so a long run of digits throws well before n can overflow.
        if (n > 1000000) throw FormatException(kBadPattern);
    }
    return n;
}

void SkipSpaces(std::string_view pattern, std::size_t& i) {
    while (i < pattern.size() && pattern[i] == ' ') ++i;
}

}  // namespace

// The argument's kind decides whether the format matters: texts and booleans ignore it, enums
// accept a single letter G, F or D in either case, and numbers go through ParseSpec.
std::string FormatValue(const FormatArg& arg, std::string_view format) {
    switch (arg.kind()) {
        case FormatArg::Kind::Text:
            return std::string(arg.text());  // texts ignore formats, as in the original
        case FormatArg::Kind::Bool:
            return arg.signedValue() != 0 ? "True" : "False";
        case FormatArg::Kind::Enum: {
            const char letter = format.empty() ? 'G' : Upper(format[0]);
            if (format.size() > 1 || (letter != 'G' && letter != 'F' && letter != 'D'))
                throw FormatException(kBadSpecifier);
            // An enum argument without a name falls back to its number, even for G and F; D prints
            // the number in either case.
            if (letter != 'D' && !arg.text().empty()) return std::string(arg.text());
            return std::to_string(arg.signedValue());
        }
        case FormatArg::Kind::Single:
        case FormatArg::Kind::Double:
            return FormatReal(arg, ParseSpec(format));
        case FormatArg::Kind::Signed:
        case FormatArg::Kind::Unsigned:
            return FormatInteger(arg, ParseSpec(format));
    }
    return {};
}

std::string FormatArgs(std::string_view pattern, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(pattern.size() + 16 * args.size());
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        // A closing brace outside an item must be doubled; a single one is an error, not literal
        // text.
        if (c == '}') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            throw FormatException(kBadPattern);
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        ++i;
        const std::size_t index = ParseNumber(pattern, i);
        SkipSpaces(pattern, i);
        long width = 0;
        bool leftAlign = false;
        if (i < pattern.size() && pattern[i] == ',') {
            ++i;
            SkipSpaces(pattern, i);
            // The minus sign must touch the digits: "{0, -5}" is accepted, "{0,- 5}" is not.
            if (i < pattern.size() && pattern[i] == '-') {
                leftAlign = true;
                ++i;
            }
            width = static_cast<long>(ParseNumber(pattern, i));
            SkipSpaces(pattern, i);
        }
        std::string_view format;
        if (i < pattern.size() && pattern[i] == ':') {
            const std::size_t start = ++i;
            // The format text runs to the first closing brace, so doubled braces have no escape
            // meaning inside it.
            while (i < pattern.size() && pattern[i] != '}') {
                if (pattern[i] == '{') throw FormatException(kBadPattern);
                ++i;
            }
            format = pattern.substr(start, i - start);
        }
        if (i >= pattern.size() || pattern[i] != '}') throw FormatException(kBadPattern);
        ++i;
        // Checked after the whole item is parsed, so a malformed item reports the pattern error
        // even when its index is also too high.
        if (index >= args.size()) throw FormatException(kBadIndex);

        std::string value = FormatValue(args[index], format);
        // Signed arithmetic lets a value longer than the width give a negative pad; it is then
        // copied whole, without padding or cutting. A width of 5 and a length of 3 give two
        // spaces, after the value if leftAlign is set and before it otherwise.
        const long pad = width - static_cast<long>(Text::Length(value));
        if (pad > 0 && leftAlign) value.append(static_cast<std::size_t>(pad), ' ');
        if (pad > 0 && !leftAlign) value.insert(0, static_cast<std::size_t>(pad), ' ');
        out += value;
    }
    return out;
}

}  // namespace hs
