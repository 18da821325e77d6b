#pragma once

#include <string>

#include "platform/engine/SceneEvent.h"
#include "platform/ui/Graphic.h"

namespace hs::ui {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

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

    // The new text, after it is stored.
    engine::SceneEvent<std::string> onTextChanged;

private:
    std::string text_;
    float fontSize_ = 36.0f;
    TextAlignment alignment_ = TextAlignment::TopLeft;
    bool richText_ = true;
};

}  // namespace hs::ui
