#include "platform/ui/InputField.h"

#include "platform/core/Text.h"

namespace hs::ui {

void InputField::SetText(const std::string& text) {
    if (Store(text)) onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(const std::string& text) { Store(text); }

void InputField::SetCharacterLimit(int limit) {
    characterLimit_ = limit < 0 ? 0 : limit;
    SetText(text_);
}

void InputField::ActivateInputField() {
    if (focused_ || !IsInteractable()) return;
    focused_ = true;
    onSelect.Invoke(text_);
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    focused_ = false;
    onEndEdit.Invoke(text_);
    onDeselect.Invoke(text_);
}

void InputField::Type(const std::string& typed) {
    if (focused_) SetText(text_ + typed);
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

std::string InputField::Limited(const std::string& text) const {
    if (characterLimit_ == 0) return text;
    return Text::Left(text, static_cast<std::size_t>(characterLimit_));
}

bool InputField::Store(const std::string& text) {
    std::string limited = Limited(text);
    if (limited == text_) return false;
    text_ = std::move(limited);
    return true;
}

}  // namespace hs::ui
