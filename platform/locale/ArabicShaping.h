#pragma once

#include <string>
#include <string_view>

namespace hs::locale {

struct ArabicShapingOptions {
    // Keep the Arabic diacritics (tashkeel) on their letters.
    bool keepTashkeel = true;
    // Write digits 0-9 as Arabic-Indic digits.
    bool hinduDigits = false;
};

// The display form of right-to-left text for a left-to-right renderer:
// Arabic letters in their joined presentation forms (lam-alef ligatures
// included) and every line in visual order, with the paragraph taken as
// right-to-left, so runs of Latin letters and numbers keep reading left to
// right. Brackets are mirrored inside right-to-left runs; a mark follows its
// letter. Invalid UTF-8 is read as U+FFFD.
std::string ShapeArabic(std::string_view text, ArabicShapingOptions options = {});

}  // namespace hs::locale
