/*
 * Makes untrusted-looking markup literal and, in the other direction, works out what a label
 * shows. Escape breaks up each possible tag with a zero-width space, and Visible recognises that
 * same pair and drops the space again.
 */
#include "platform/ui/RichText.h"

namespace hs::ui {

namespace {

constexpr std::string_view ZeroWidthSpace = "\xE2\x80\x8B";
constexpr std::string_view NoParseOpen = "<noparse>";
constexpr std::string_view NoParseClose = "</noparse>";

}  // namespace

std::string RichText::Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        // Only '<' can begin a tag, so '>' needs no treatment.
        if (c == '<') out += ZeroWidthSpace;
    }
    return out;
}

std::string RichText::Visible(std::string_view text) {
    std::string out;
    bool noParse = false;
    std::size_t i = 0;
    while (i < text.size()) {
        if (noParse) {
            // Inside noparse only the closing tag has meaning; other tags are copied byte by byte.
            if (text.substr(i, NoParseClose.size()) == NoParseClose) {
                noParse = false;
                i += NoParseClose.size();
            } else {
                out += text[i++];
            }
            continue;
        }
        // Must come before the tag search, which would otherwise swallow an escaped "<b>" whole up
        // to its '>'.
        if (text[i] == '<' && text.substr(i + 1, ZeroWidthSpace.size()) == ZeroWidthSpace) {
            out += '<';
            i += 1 + ZeroWidthSpace.size();
            continue;
        }
        if (text[i] == '<') {
            const std::size_t end = text.find('>', i);
            // A '<' with no '>' after it is ordinary text and falls through to the copy below.
            if (end != std::string_view::npos) {
                if (text.substr(i, end + 1 - i) == NoParseOpen) noParse = true;
                i = end + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

}  // namespace hs::ui
