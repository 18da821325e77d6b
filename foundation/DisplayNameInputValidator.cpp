/*
 * Decides, one code point at a time, what a name may contain, and uses that single test for typed
 * input, whole names and clean-up. The input hook, the whole-text check and the removal of
 * characters all go through IsAllowedCharacter, so a change there changes them together. The
 * minimum length is a separate condition, added only by IsAcceptableName.
 */
#include "foundation/DisplayNameInputValidator.h"

#include <unicode/uchar.h>

#include "platform/core/Text.h"
#include "platform/ui/InputField.h"

namespace hs {

bool DisplayNameInputValidator::IsAllowedCharacter(char32_t c) {
    if (c == U'\n' || c == U'\r' || c == U'<' || c == U'>') return false;
    if (c > 0xFFFF) return false;
    const auto cp = static_cast<UChar32>(c);
    if (u_iscntrl(cp) || u_charType(cp) == U_CONTROL_CHAR) return false;
    // Listed one by one because their categories are refused below: a no-break space or a long
    // dash does not pass, though the plain space and hyphen do.
    if (c == U' ' || c == U'-' || c == U'.' || c == U'_') return true;
    switch (u_charType(cp)) {
        case U_UPPERCASE_LETTER:
        case U_LOWERCASE_LETTER:
        case U_TITLECASE_LETTER:
        case U_MODIFIER_LETTER:
        case U_OTHER_LETTER:
        // Marks are needed for scripts and accents written as separate code points, such as "e"
        // followed by U+0301.
        case U_NON_SPACING_MARK:
        case U_COMBINING_SPACING_MARK:
        case U_ENCLOSING_MARK:
        case U_DECIMAL_DIGIT_NUMBER:
        case U_LETTER_NUMBER:
        case U_OTHER_NUMBER:
            return true;
        default:
            return false;  // punctuation, symbols, other separators, surrogates, unassigned
    }
}

bool DisplayNameInputValidator::IsValidText(std::string_view text) {
    // Ill-formed bytes read as U+FFFD, a symbol, and are refused with it.
    if (Text::IsNullOrWhiteSpace(text)) return false;
    for (char32_t c : Text::CodePoints(text))
        if (!IsAllowedCharacter(c)) return false;
    return true;
}

bool DisplayNameInputValidator::IsValid(const std::string* text) { return text != nullptr && IsValidText(*text); }

char32_t DisplayNameInputValidator::ValidateCharacter(const std::string&, int, char32_t addedChar) {
    return IsAllowedCharacter(addedChar) ? addedChar : 0;
}

bool DisplayNameInputValidator::IsAcceptableName(std::string_view trimmed) {
    // Nothing is trimmed here, so the caller must do it: "a" followed by two spaces would count as
    // three characters and pass.
    return Text::Length(trimmed) >= MinimumNameLength && IsValidText(trimmed);
}

// The result may be blank or too short, as "<>" becomes "", so it still needs a validity check.
std::string DisplayNameInputValidator::RemoveRefusedCharacters(std::string_view text) {
    std::u32string kept;
    for (char32_t c : Text::CodePoints(text))
        if (IsAllowedCharacter(c)) kept += c;
    return Text::FromCodePoints(kept);
}

void DisplayNameInputValidator::ConfigureInputField(ui::InputField* input, int characterLimit) {
    if (input == nullptr) return;
    if (characterLimit > 0) input->SetCharacterLimit(characterLimit);
    input->contentType = ui::InputField::ContentType::Custom;
    input->inputType = ui::InputField::InputType::Standard;
    input->keyboardType = ui::InputField::KeyboardType::Default;
    input->lineType = ui::InputField::LineType::SingleLine;
    input->characterValidation = ui::InputField::CharacterValidation::CustomValidator;
    input->richText = false;
    // Removing the hook before adding it keeps a single copy when the same field is configured
    // twice.
    input->RemoveValidateInput(&ValidateCharacter);
    input->AddValidateInput(&ValidateCharacter);
}

}  // namespace hs
