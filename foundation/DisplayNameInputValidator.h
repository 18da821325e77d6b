#pragma once

#include <string>
#include <string_view>

namespace hs {

namespace ui {
class InputField;
}

// The one rule for the characters of player-chosen names (user names and
// room names): letters, marks and numbers of any script, the plain space
// and "-", "." and "_". It sits here, below the menus, because the host
// applies the same rule to the names that arrive from other phones.
class DisplayNameInputValidator {
public:
    // The fewest characters a name must have once trimmed.
    static constexpr std::size_t MinimumNameLength = 3;

    // Prepares an input for names; a limit above 0 becomes its character limit.
    static void ConfigureInputField(ui::InputField* input, int characterLimit);
    // Not blank, and every character allowed.
    static bool IsValid(const std::string* text);
    static bool IsValid(std::string_view text) { return IsValidText(text); }
    // The input's per-character hook: the character, or 0 to refuse it.
    static char32_t ValidateCharacter(const std::string& text, int charIndex, char32_t addedChar);
    // Valid, and at least MinimumNameLength characters once trimmed.
    static bool IsAcceptableName(std::string_view trimmed);
    // The text without the characters the rule refuses.
    static std::string RemoveRefusedCharacters(std::string_view text);

    // One character (a code point). Characters outside the basic plane are
    // refused, as their halves are where the text is UTF-16 on the phone.
    static bool IsAllowedCharacter(char32_t c);

private:
    static bool IsValidText(std::string_view text);
};

}  // namespace hs
