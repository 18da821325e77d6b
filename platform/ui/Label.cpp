#include "platform/ui/Label.h"

namespace hs::ui {

void Label::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    onTextChanged.Invoke(text_);
}

}  // namespace hs::ui
