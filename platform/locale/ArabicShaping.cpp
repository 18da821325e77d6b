/*
 * Turns UTF-8 text into shaped, visually ordered UTF-8 one line at a time. ShapeArabic decodes the
 * text, cuts it at each newline and hands the pieces to ShapeLine, which edits the characters
 * first and then runs the FriBidi steps in the order they depend on: types, brackets, embedding
 * levels, joining, shaping, reordering. No state outlives a call.
 */
#include "platform/locale/ArabicShaping.h"

#include <fribidi.h>

#include <vector>

#include "platform/core/Text.h"

namespace hs::locale {

namespace {

// The range test limits removal to the Arabic block, so a combining accent on a Latin letter
// survives.
bool IsArabicMark(FriBidiChar c) {
    return c >= 0x0600 && c <= 0x06FF && fribidi_get_bidi_type(c) == FRIBIDI_TYPE_NSM;
}

// One line (a bidi paragraph) from logical to shaped visual order.
std::u32string ShapeLine(std::u32string_view line, const ArabicShapingOptions& options) {
    std::vector<FriBidiChar> chars(line.begin(), line.end());
    if (!options.keepTashkeel) std::erase_if(chars, IsArabicMark);
    if (options.hinduDigits) {
        // Done before the types are read, so FriBidi classes the new digits as Arabic numbers; '7'
        // becomes 0x0660 + 7 = 0x0667.
        for (auto& c : chars)
            if (c >= '0' && c <= '9') c = 0x0660 + (c - '0');
    }
    const auto n = static_cast<FriBidiStrIndex>(chars.size());
    if (n == 0) return {};

    std::vector<FriBidiCharType> types(chars.size());
    std::vector<FriBidiBracketType> brackets(chars.size());
    std::vector<FriBidiLevel> levels(chars.size());
    std::vector<FriBidiArabicProp> joining(chars.size());
    std::vector<FriBidiStrIndex> map(chars.size());
    for (FriBidiStrIndex i = 0; i < n; ++i) map[i] = i;
    // Taken after the edits above, so a failed FriBidi call returns the line unshaped but with
    // marks and digits already handled.
    const std::vector<FriBidiChar> logical = chars;

    fribidi_get_bidi_types(chars.data(), n, types.data());
    fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_RTL;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data()) == 0)
        return std::u32string(logical.begin(), logical.end());
    fribidi_get_joining_types(chars.data(), n, joining.data());
    fribidi_join_arabic(types.data(), n, levels.data(), joining.data());
    fribidi_shape(FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC, levels.data(), n, joining.data(), chars.data());
    // Permutes map along with the characters, so afterwards map[i] is the logical index of what
    // stands at visual position i.
    if (fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types.data(), n, 0, direction, levels.data(), chars.data(),
                             map.data()) == 0)
        return std::u32string(logical.begin(), logical.end());

    // A ligature leaves a filler where its second letter was; a filler that
    // was in the input is text and stays.
    std::u32string visual;
    visual.reserve(chars.size());
    for (FriBidiStrIndex i = 0; i < n; ++i) {
        if (chars[i] == FRIBIDI_CHAR_FILL && logical[map[i]] != FRIBIDI_CHAR_FILL) continue;
        visual.push_back(chars[i]);
    }
    return visual;
}

}  // namespace

std::string ShapeArabic(std::string_view text, ArabicShapingOptions options) {
    const std::u32string chars = Text::CodePoints(text);
    const std::u32string_view all(chars);
    std::u32string out;
    out.reserve(chars.size());
    size_t start = 0;
    while (true) {
        const size_t end = all.find(U'\n', start);
        out += ShapeLine(all.substr(start, end == std::u32string_view::npos ? std::u32string_view::npos : end - start),
                         options);
        if (end == std::u32string_view::npos) break;
        out.push_back(U'\n');
        start = end + 1;
    }
    return Text::FromCodePoints(out);
}

}  // namespace hs::locale
