/*
 * Edits a text field and reports what happens to it through events. Each change of the text ends
 * in Store, which cuts it to the limit and answers whether anything really changed. Typing builds
 * a whole new text and hands it to SetText, so one call raises onValueChanged at most once for all
 * its characters.
 */
#include "platform/ui/InputField.h"

#include <algorithm>

#include "platform/core/Text.h"

namespace hs::ui {

void InputField::SetText(const std::string& text) {
    if (Store(text)) onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(const std::string& text) { Store(text); }

void InputField::SetCharacterLimit(int limit) {
    characterLimit_ = limit < 0 ? 0 : limit;
    // Storing the current text again cuts it to the new limit, and raises onValueChanged if it got
    // shorter.
    SetText(text_);
}

void InputField::ActivateInputField() {
    if (focused_ || !IsInteractable()) return;
    focused_ = true;
    onSelect.Invoke(text_);
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the events, so a handler that deactivates the field again returns at once.
    focused_ = false;
    onEndEdit.Invoke(text_);
    onDeselect.Invoke(text_);
}

void InputField::Type(const std::string& typed) {
    if (!focused_) return;
    std::string text = text_;
    for (char32_t c : Text::CodePoints(typed)) {
        if (lineType == LineType::SingleLine && (c == U'\n' || c == U'\r')) continue;
        // Each hook gets the character the one before it returned, and the text with the
        // characters accepted so far, not yet cut to the limit. A 0 drops this character only.
        for (ValidateInput hook : validateInput_) {
            c = hook(text, static_cast<int>(Text::Length(text)), c);
            if (c == 0) break;
        }
        if (c != 0) text += Text::FromCodePoint(c);
    }
    SetText(text);
}

void InputField::AddValidateInput(ValidateInput hook) {
    if (hook) validateInput_.push_back(hook);
}

void InputField::RemoveValidateInput(ValidateInput hook) {
    auto it = std::find(validateInput_.rbegin(), validateInput_.rend(), hook);
    // A reverse iterator's base is one past its element, hence the step before erasing.
    if (it != validateInput_.rend()) validateInput_.erase(std::next(it).base());
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::OnDisable() {
    // A field disabled while focused still raises onEndEdit and onDeselect.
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
