#pragma once

#include <string>
#include <vector>

#include "platform/engine/SceneEvent.h"
#include "platform/ui/Selectable.h"

namespace hs::ui {

// A one-line text entry. It takes typing only while focused; leaving it
// (deactivating) ends the edit. The text is UTF-8 and the character limit
// counts code points, never cutting inside one.
class InputField : public Selectable, public IPointerClickHandler {
public:
    enum class ContentType { Standard, Autocorrected, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress, Password, Pin, Custom };
    enum class InputType { Standard, AutoCorrect, Password };
    enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress };
    enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };
    enum class CharacterValidation { None, Digit, Integer, Decimal, Alphanumeric, Name, Regex, EmailAddress, CustomValidator };

    // A hook asked for every typed character: it returns the character to
    // insert, or 0 to refuse it. Several hooks are asked in the order added.
    using ValidateInput = char32_t (*)(const std::string& text, int charIndex, char32_t addedChar);

    engine::SceneEvent<std::string> onValueChanged;
    engine::SceneEvent<std::string> onEndEdit;
    engine::SceneEvent<std::string> onSelect;
    engine::SceneEvent<std::string> onDeselect;

    const std::string& text() const { return text_; }
    // Cut to the limit; raises onValueChanged on a real change.
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text);
    int characterLimit() const { return characterLimit_; }
    // 0 is no limit.
    void SetCharacterLimit(int limit);

    bool isFocused() const { return focused_; }
    // Focus only while the field can be used.
    void ActivateInputField();
    void DeactivateInputField();
    // Typed text, appended while focused.
    void Type(const std::string& typed);

    void OnPointerClick(PointerEventData& eventData) override;

    ContentType contentType = ContentType::Standard;
    InputType inputType = InputType::Standard;
    KeyboardType keyboardType = KeyboardType::Default;
    LineType lineType = LineType::SingleLine;
    CharacterValidation characterValidation = CharacterValidation::None;
    bool richText = true;

    void AddValidateInput(ValidateInput hook);
    // Removes the last attachment of this hook, if any.
    void RemoveValidateInput(ValidateInput hook);
    int validateInputCount() const { return static_cast<int>(validateInput_.size()); }

protected:
    void OnDisable() override;

private:
    std::string Limited(const std::string& text) const;
    bool Store(const std::string& text);

    std::vector<ValidateInput> validateInput_;
    std::string text_;
    int characterLimit_ = 0;
    bool focused_ = false;
};

}  // namespace hs::ui
