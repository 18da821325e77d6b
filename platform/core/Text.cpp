/*
 * Reads, cuts, compares and rebuilds UTF-8 text by code point, with character data from ICU.
 * Functions that work in characters decode through Next, which moves a byte index forward by one
 * character, and functions that build text from code points encode through Append. Offset turns a
 * character count into a byte position, so cuts can be taken as slices of the original bytes.
 * Searching, replacing, splitting and joining work on raw bytes and do not decode.
 */
#include "platform/core/Text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "platform/core/Exception.h"

namespace hs::Text {
namespace {

// The character at byte i, moving i past it. An ill-formed subsequence (the
// longest prefix of a valid sequence, or one bad byte) reads as U+FFFD.
char32_t Next(std::string_view s, std::size_t& i, bool* illFormed = nullptr) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
    const std::size_t length = s.size();
    UChar32 c = 0;
    // U8_NEXT moves i itself and sets c negative for an ill-formed subsequence, so i advances even
    // on bad input and the loops over it end.
    U8_NEXT(bytes, i, length, c);
    // The flag tells a bad byte from a genuine U+FFFD, which returns the same value.
    if (illFormed) *illFormed = c < 0;
    return c < 0 ? ReplacementCharacter : static_cast<char32_t>(c);
}

// Byte offset of character n (s.size() when s is shorter); `reached` counts
// the characters passed.
std::size_t Offset(std::string_view s, std::size_t n, std::size_t* reached = nullptr) {
    std::size_t i = 0, count = 0;
    while (count < n && i < s.size()) {
        Next(s, i);
        ++count;
    }
    if (reached) *reached = count;
    return i;
}

void Append(std::string& out, char32_t c) {
    // U8_APPEND_UNSAFE checks nothing, so values with no UTF-8 form are replaced before it runs.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = ReplacementCharacter;
    std::uint8_t buf[U8_MAX_LENGTH];
    std::size_t n = 0;
    U8_APPEND_UNSAFE(buf, n, static_cast<UChar32>(c));
    out.append(reinterpret_cast<const char*>(buf), n);
}

template <typename Map>
std::string MapCodePoints(std::string_view s, Map map) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) Append(out, map(Next(s, i)));
    return out;
}

char32_t Fold(char32_t c) { return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)); }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Start of the text without leading white space, and end without trailing.
std::size_t TrimmedBegin(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t next = i;
        if (!IsWhiteSpace(Next(s, next))) break;
        i = next;
    }
    return i;
}

std::size_t TrimmedEnd(std::string_view s) {
    // Scans forward and remembers the end of the last character that is not white space: "a b  "
    // gives 3, and text of nothing but white space gives 0.
    std::size_t end = 0;
    for (std::size_t i = 0; i < s.size();) {
        if (!IsWhiteSpace(Next(s, i))) end = i;
    }
    return end;
}

}  // namespace

std::size_t Length(std::string_view s) {
    std::size_t count = 0;
    // A character takes at least one byte, so the byte size is a limit the walk cannot pass before
    // the end.
    Offset(s, s.size(), &count);
    return count;
}

std::string Left(std::string_view s, std::size_t n) { return std::string(s.substr(0, Offset(s, n))); }

std::string Substring(std::string_view s, std::size_t start, std::size_t count) {
    std::size_t reached = 0;
    const std::size_t begin = Offset(s, start, &reached);
    // A start equal to the length is allowed and leaves an empty rest; only a walk that ran out
    // early throws.
    if (reached < start) throw ArgumentOutOfRangeException("startIndex", "startIndex cannot be larger than length of string.");
    const std::string_view rest = s.substr(begin);
    const std::size_t end = Offset(rest, count, &reached);
    if (reached < count)
        throw ArgumentOutOfRangeException("length", "Index and length must refer to a location within the string.");
    return std::string(rest.substr(0, end));
}

std::string Substring(std::string_view s, std::size_t start) {
    std::size_t reached = 0;
    const std::size_t begin = Offset(s, start, &reached);
    if (reached < start) throw ArgumentOutOfRangeException("startIndex", "startIndex cannot be larger than length of string.");
    return std::string(s.substr(begin));
}

std::u32string CodePoints(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) out += Next(s, i);
    return out;
}

std::string FromCodePoints(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t c : codePoints) Append(out, c);
    return out;
}

std::string FromCodePoint(char32_t codePoint) { return FromCodePoints(std::u32string_view(&codePoint, 1)); }

std::string Trim(std::string_view s) {
    const std::size_t begin = TrimmedBegin(s);
    const std::string_view rest = s.substr(begin);
    return std::string(rest.substr(0, TrimmedEnd(rest)));
}

std::string TrimStart(std::string_view s) { return std::string(s.substr(TrimmedBegin(s))); }

std::string TrimEnd(std::string_view s) { return std::string(s.substr(0, TrimmedEnd(s))); }

bool IsNullOrWhiteSpace(std::string_view s) { return TrimmedBegin(s) == s.size(); }

int CompareIgnoreCase(std::string_view a, std::string_view b) {
    // The first differing folded character decides, and when one text is a prefix of the other the
    // shorter comes first: "ab" against "ABC" gives -1. Ill-formed subsequences read as U+FFFD
    // here and so compare equal to one another.
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = Fold(Next(a, i));
        const char32_t y = Fold(Next(b, j));
        if (x != y) return x < y ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) { return CompareIgnoreCase(a, b) == 0; }

bool EqualsIgnoreCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

std::string ToUpper(std::string_view s) {
    return MapCodePoints(s, [](char32_t c) { return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c))); });
}

std::string ToLower(std::string_view s) {
    return MapCodePoints(s, [](char32_t c) { return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))); });
}

// A well-formed needle cannot match from the middle of a character in well-formed text, because
// UTF-8 lead and continuation bytes differ.
bool Contains(std::string_view s, std::string_view needle) { return s.find(needle) != std::string_view::npos; }
bool StartsWith(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }
bool EndsWith(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }

std::string Replace(std::string_view s, std::string_view oldValue, std::string_view newValue) {
    if (oldValue.empty()) throw ArgumentException("String cannot be of zero length.", "oldValue");
    std::string out;
    out.reserve(s.size());
    std::size_t from = 0;
    // The search resumes after the match in s, so inserted text is not searched again: "aaa" with
    // "aa" replaced by "b" gives "ba".
    for (std::size_t at; (at = s.find(oldValue, from)) != std::string_view::npos; from = at + oldValue.size()) {
        out += s.substr(from, at - from);
        out += newValue;
    }
    out += s.substr(from);
    return out;
}

std::vector<std::string> Split(std::string_view s, std::string_view separator, bool removeEmpty) {
    std::vector<std::string> parts;
    const auto add = [&](std::string_view part) {
        if (!removeEmpty || !part.empty()) parts.emplace_back(part);
    };
    // An empty separator would match at every position without moving from forward, so the loop
    // below would not end.
    if (separator.empty()) {
        add(s);
        return parts;
    }
    std::size_t from = 0;
    for (std::size_t at; (at = s.find(separator, from)) != std::string_view::npos; from = at + separator.size())
        add(s.substr(from, at - from));
    // The rest after the last separator is a part too: "a," split at "," gives "a" and "", or just
    // "a" with removeEmpty. An empty s gives one empty part, or none with removeEmpty.
    add(s.substr(from));
    return parts;
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

bool IsLetter(char32_t c) { return u_isalpha(static_cast<UChar32>(c)); }
bool IsDigit(char32_t c) { return u_isdigit(static_cast<UChar32>(c)); }
bool IsLetterOrDigit(char32_t c) { return u_isalnum(static_cast<UChar32>(c)); }
bool IsWhiteSpace(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

bool IsValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        bool illFormed = false;
        Next(s, i, &illFormed);
        if (illFormed) return false;
    }
    return true;
}

std::string Sanitize(std::string_view s) {
    // Well-formed text is copied as it is; otherwise the identity map is enough, as decoding has
    // already put U+FFFD in place.
    if (IsValidUtf8(s)) return std::string(s);
    return MapCodePoints(s, [](char32_t c) { return c; });
}

std::string RemoveInvisibleControls(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const char32_t c = Next(s, i);
        // Tab and line feed are control characters as well, so two lines end up joined with
        // nothing between them. The continue goes on with the for loop, and i has already passed
        // the character.
        switch (u_charType(static_cast<UChar32>(c))) {
            case U_CONTROL_CHAR:
            case U_FORMAT_CHAR:
            case U_LINE_SEPARATOR:
            case U_PARAGRAPH_SEPARATOR: continue;
            default: Append(out, c);
        }
    }
    return out;
}

}  // namespace hs::Text
