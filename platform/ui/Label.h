#pragma once

#include <string>

#include "platform/engine/SceneEvent.h"
#include "platform/ui/Graphic.h"

namespace hs::ui {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
enum class TextOverflow { Overflow, Masking, Ellipsis };

// Space kept free inside the label's rectangle, per side.
struct TextMargins {
    float left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const TextMargins&, const TextMargins&) = default;
};

// A text label. The text is kept exactly as set (UTF-8); with richText the
// renderer would read tags in it, so text written by players is shown with
// richText off.
class Label : public Graphic {
public:
    const std::string& text() const { return text_; }
    // Raises onTextChanged when the text really changes.
    void SetText(std::string text);

    float fontSize() const { return fontSize_; }
    void SetFontSize(float size) { fontSize_ = size; }
    TextAlignment alignment() const { return alignment_; }
    void SetAlignment(TextAlignment alignment) { alignment_ = alignment; }
    bool richText() const { return richText_; }
    void SetRichText(bool richText) { richText_ = richText; }
    bool wordWrapping() const { return wordWrapping_; }
    void SetWordWrapping(bool on) { wordWrapping_ = on; }
    TextOverflow overflow() const { return overflow_; }
    void SetOverflow(TextOverflow overflow) { overflow_ = overflow; }
    const TextMargins& margin() const { return margin_; }
    void SetMargin(TextMargins margin) { margin_ = margin; }

    // Headless text metric: every character is half the font size wide, so
    // layout that depends on a text's length can be tested exactly.
    static constexpr float CharacterWidthPerFontSize = 0.5f;
    // The width of the current text set on one line.
    float PreferredWidth() const;
    // The width of the label's rectangle (0 without a RectTransform).
    float RectWidth() const;

    // The new text, after it is stored.
    engine::SceneEvent<std::string> onTextChanged;

private:
    std::string text_;
    float fontSize_ = 36.0f;
    TextAlignment alignment_ = TextAlignment::TopLeft;
    bool richText_ = true;
    bool wordWrapping_ = true;
    TextOverflow overflow_ = TextOverflow::Overflow;
    TextMargins margin_;
};

}  // namespace hs::ui
