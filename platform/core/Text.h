#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace hs::Text {

// Text is UTF-8. A "character" in a length, cut or index is one code point,
// so no cut ever splits a sequence. Ill-formed input is read as U+FFFD, one
// character per ill-formed subsequence; functions that only select or compare
// bytes keep them as they are, functions that build text write U+FFFD.

inline constexpr char32_t ReplacementCharacter = U'\uFFFD';

std::size_t Length(std::string_view s);

// The first n characters (all of s when it is shorter).
std::string Left(std::string_view s, std::size_t n);
inline std::string Cut(std::string_view s, std::size_t n) { return Left(s, n); }

// Characters [start, start + count). Throws ArgumentOutOfRangeException when
// the range does not lie inside s, as the original string type does.
std::string Substring(std::string_view s, std::size_t start, std::size_t count);
std::string Substring(std::string_view s, std::size_t start);

std::u32string CodePoints(std::string_view s);
// Surrogates and values above U+10FFFF become U+FFFD.
std::string FromCodePoints(std::u32string_view codePoints);
std::string FromCodePoint(char32_t codePoint);

// Unicode White_Space at either end (U+00A0, U+3000 and the other spaces
// included; zero-width characters are not white space).
std::string Trim(std::string_view s);
std::string TrimStart(std::string_view s);
std::string TrimEnd(std::string_view s);
bool IsNullOrWhiteSpace(std::string_view s);

// Simple case folding, one code point to one: "ß" does not equal "ss", and
// the Turkish dotted capital I folds to itself.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// Orders by folded code points: negative, zero or positive.
int CompareIgnoreCase(std::string_view a, std::string_view b);
// Only A-Z and a-z are folded; every other byte compares exactly.
bool EqualsIgnoreCaseAscii(std::string_view a, std::string_view b);

// Culture-independent simple mappings, one code point to one, so the length
// in characters never changes.
std::string ToUpper(std::string_view s);
std::string ToLower(std::string_view s);

// Ordinal (byte-exact) searches. An empty needle is found everywhere.
bool Contains(std::string_view s, std::string_view needle);
bool StartsWith(std::string_view s, std::string_view prefix);
bool EndsWith(std::string_view s, std::string_view suffix);
// Every occurrence, left to right, not overlapping. An empty oldValue throws
// ArgumentException.
std::string Replace(std::string_view s, std::string_view oldValue, std::string_view newValue);

// Empty parts are kept unless removeEmpty; an empty separator gives s whole.
std::vector<std::string> Split(std::string_view s, std::string_view separator, bool removeEmpty = false);
std::string Join(const std::vector<std::string>& parts, std::string_view separator);

bool IsLetter(char32_t c);
bool IsDigit(char32_t c);  // decimal digits of any script
bool IsLetterOrDigit(char32_t c);
bool IsWhiteSpace(char32_t c);

bool IsValidUtf8(std::string_view s);
// s with every ill-formed subsequence replaced by U+FFFD.
std::string Sanitize(std::string_view s);
// s without the characters that are not meant to be seen: controls (NUL,
// DEL and the rest), format characters (bidi controls, zero-width
// characters, the byte order mark) and line or paragraph separators.
// Ill-formed input is sanitised first.
std::string RemoveInvisibleControls(std::string_view s);

}  // namespace hs::Text
