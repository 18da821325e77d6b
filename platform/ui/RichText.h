#pragma once

#include <string>
#include <string_view>

namespace hs::ui {

// Rich-text tags in labels: "<b>", "<color=black>" and the like are read by
// the renderer; "<noparse>" shows what follows as it stands, up to its
// closing tag.
class RichText {
public:
    RichText() = delete;

    // `text` (a player's name, say) made to show exactly as written inside a
    // rich-text label: every '<' is followed by an invisible zero-width
    // space, so no tag can start in it. Text without '<' stays as it is, so
    // the Arabic display form still shapes it together with its sentence.
    static std::string Escape(std::string_view text);

    // What a reader sees of a rich-text string: tags removed, noparse
    // content kept, an escaped '<' shown without its zero-width space.
    static std::string Visible(std::string_view richText);
};

}  // namespace hs::ui
