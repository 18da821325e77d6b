#include "platform/locale/ArabicShaping.h"

#include <fribidi.h>
#include <unicode/utf8.h>

#include <vector>

namespace hs::locale {

namespace {

std::vector<FriBidiChar> Decode(std::string_view text) {
    std::vector<FriBidiChar> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    int32_t i = 0;
    const auto length = static_cast<int32_t>(text.size());
    while (i < length) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        out.push_back(c < 0 ? 0xFFFD : static_cast<FriBidiChar>(c));
    }
    return out;
}

void Encode(const std::vector<FriBidiChar>& chars, std::string& out) {
    for (FriBidiChar c : chars) {
        char buffer[U8_MAX_LENGTH];
        int32_t n = 0;
        UBool error = false;
        U8_APPEND(reinterpret_cast<uint8_t*>(buffer), n, U8_MAX_LENGTH, static_cast<UChar32>(c), error);
        if (!error) out.append(buffer, static_cast<size_t>(n));
    }
}

bool IsArabicMark(FriBidiChar c) {
    return c >= 0x0600 && c <= 0x06FF && fribidi_get_bidi_type(c) == FRIBIDI_TYPE_NSM;
}

// One line (a bidi paragraph) from logical to shaped visual order.
std::vector<FriBidiChar> ShapeLine(std::vector<FriBidiChar> chars, const ArabicShapingOptions& options) {
    if (!options.keepTashkeel) std::erase_if(chars, IsArabicMark);
    if (options.hinduDigits) {
        for (auto& c : chars)
            if (c >= '0' && c <= '9') c = 0x0660 + (c - '0');
    }
    const auto n = static_cast<FriBidiStrIndex>(chars.size());
    if (n == 0) return chars;

    std::vector<FriBidiCharType> types(chars.size());
    std::vector<FriBidiBracketType> brackets(chars.size());
    std::vector<FriBidiLevel> levels(chars.size());
    std::vector<FriBidiArabicProp> joining(chars.size());
    std::vector<FriBidiStrIndex> map(chars.size());
    for (FriBidiStrIndex i = 0; i < n; ++i) map[i] = i;
    const std::vector<FriBidiChar> logical = chars;

    fribidi_get_bidi_types(chars.data(), n, types.data());
    fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_RTL;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data()) == 0)
        return logical;
    fribidi_get_joining_types(chars.data(), n, joining.data());
    fribidi_join_arabic(types.data(), n, levels.data(), joining.data());
    fribidi_shape(FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC, levels.data(), n, joining.data(), chars.data());
    if (fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types.data(), n, 0, direction, levels.data(), chars.data(),
                             map.data()) == 0)
        return logical;

    // A ligature leaves a filler where its second letter was; a filler that
    // was in the input is text and stays.
    std::vector<FriBidiChar> visual;
    visual.reserve(chars.size());
    for (FriBidiStrIndex i = 0; i < n; ++i) {
        if (chars[i] == FRIBIDI_CHAR_FILL && logical[map[i]] != FRIBIDI_CHAR_FILL) continue;
        visual.push_back(chars[i]);
    }
    return visual;
}

}  // namespace

std::string ShapeArabic(std::string_view text, ArabicShapingOptions options) {
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        const auto line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        Encode(ShapeLine(Decode(line), options), out);
        if (end == std::string_view::npos) break;
        out.push_back('\n');
        start = end + 1;
    }
    return out;
}

}  // namespace hs::locale
