/*
 * Stores a label's text, raising its event only on a change, and measures widths for layout.
 */
#include "platform/ui/Label.h"

#include "platform/core/Text.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace hs::ui {

void Label::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    onTextChanged.Invoke(text_);
}

float Label::PreferredWidth() const {
    // Ten characters at size 36 give 10 * 36 * 0.5 = 180.
    return static_cast<float>(Text::Length(text_)) * fontSize_ * CharacterWidthPerFontSize;
}

float Label::RectWidth() const {
    const RectTransform* rect = GetComponent<RectTransform>();
    return rect ? rect->rect().width : 0.0f;
}

}  // namespace hs::ui
