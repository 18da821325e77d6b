/*
 * Checks one rule about characters at three levels: a single code point, a whole UTF-8 name, and
 * the hook that filters typing in an input field. The first two levels are static calls and need
 * no world. The last one needs an object with an InputField, so it runs on the world fixture.
 */
#include "foundation/DisplayNameInputValidator.h"

#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/ui/InputField.h"
#include "tests/foundation/FoundationTestWorld.h"

namespace hs::test {
namespace {

using V = DisplayNameInputValidator;

TEST(DisplayNameInputValidatorTest, LettersMarksNumbersAndFourSignsOfAnyScriptAreAllowed) {
    struct Case {
        char32_t c;
        bool allowed;
    };
    // The two surrogates are written as numbers because a character literal can't name one;
    // together they are the UTF-16 halves of U+1F600, which is refused as a whole too. U+20000 is
    // refused although Unicode classes it as a letter.
    const Case cases[] = {
        {U'a', true},     {U'\u00C9', true}, {U'\u0628', true},  // É, Arabic beh
        {U'\u4E2D', true}, {U'\u0416', true}, {U'\u0663', true},  // CJK, Cyrillic, Arabic-Indic three
        {U'\u0301', true}, {U'\u2163', true}, {U'\u00B2', true},  // Mn, Nl, No
        {U' ', true},     {U'-', true},      {U'.', true},       {U'_', true},
        {U'\n', false},   {U'\r', false},    {U'\u0007', false}, {U'\0', false},  {U'\u0085', false},
        {U'<', false},    {U'>', false},     {U'@', false},      {U'#', false},   {U'!', false},
        {U'\u00A0', false}, {U'\u3000', false}, {U'\u2028', false},  // separators other than the space
        {U'\u200B', false}, {U'\u202E', false},                      // Cf
        {char32_t{0xD83D}, false}, {char32_t{0xDE00}, false},                      // lone surrogates
        {U'\u0378', false}, {U'\U0001F600', false}, {U'\U00020000', false},  // unassigned, emoji, CJK ext B
        {U'$', false},    {U'+', false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(V::IsAllowedCharacter(c.c), c.allowed) << std::hex << static_cast<unsigned>(c.c);
        // The hook's answer is the character itself, or 0 to refuse it. Since U+0000 is itself
        // refused, 0 has no second meaning.
        EXPECT_EQ(V::ValidateCharacter("ab", 2, c.c), c.allowed ? c.c : 0) << std::hex << static_cast<unsigned>(c.c);
    }
}

TEST(DisplayNameInputValidatorTest, ValidTextsAreNotBlankAndAllowedThroughout) {
    const std::string null;
    EXPECT_FALSE(V::IsValid(nullptr));
    // Blank texts fail, and one refused character anywhere is enough to fail the rest. The last
    // text holds a byte that is not valid UTF-8.
    for (const char* text : {"", "   ", "\t", "a\u00A0", "ab@c", "Sam\U0001F600", "<b>", "x\ny", "ab\xFF"})
        EXPECT_FALSE(V::IsValid(text)) << text;
    // Length and outer spaces don't matter to IsValid: "a" and " a " both pass. The minimum length
    // belongs to IsAcceptableName.
    for (const char* text : {"a.b", "a", " a ", "نور الهدى", "Zoë_2-x", "\u5F20\u4F1F"}) EXPECT_TRUE(V::IsValid(text)) << text;

    // What a name must be once trimmed: three characters at least.
    for (const char* text : {"ab", "", "   ", "a@b"}) EXPECT_FALSE(V::IsAcceptableName(text)) << text;
    for (const char* text : {"abc", "نور", "a.b", "a b"}) EXPECT_TRUE(V::IsAcceptableName(text)) << text;

    // Works on characters, not tags: the brackets, slash, emoji and '!' go, but both letters b of
    // the tags stay around "Sam".
    EXPECT_EQ(V::RemoveRefusedCharacters("<b>Sam</b>\U0001F600!"), "bSamb");
}

// An own suite name for the tests that need a world, as googletest does not allow TEST and TEST_F
// to share one suite.
class ConfigureInputFieldTest : public FoundationTest {};

TEST_F(ConfigureInputFieldTest, TheHookIsAttachedOnceAndOnlyAPositiveLimitIsSet) {
    V::ConfigureInputField(nullptr, 20);  // nothing to prepare
    auto* input = Make("Input")->AddComponent<ui::InputField>();
    input->SetCharacterLimit(12);
    V::ConfigureInputField(input, 0);
    // The second call must not add a second hook, and a limit of 0 leaves the 12 set above.
    V::ConfigureInputField(input, 0);
    EXPECT_EQ(input->validateInputCount(), 1);
    EXPECT_EQ(input->characterLimit(), 12);
    EXPECT_EQ(input->contentType, ui::InputField::ContentType::Custom);
    EXPECT_EQ(input->lineType, ui::InputField::LineType::SingleLine);
    EXPECT_EQ(input->characterValidation, ui::InputField::CharacterValidation::CustomValidator);
    EXPECT_FALSE(input->richText);
    V::ConfigureInputField(input, 20);
    EXPECT_EQ(input->characterLimit(), 20);
    EXPECT_EQ(input->validateInputCount(), 1);

    // Typing goes through the hook: what is refused never reaches the text.
    input->ActivateInputField();
    // '@', '<', the emoji, '#' and the line break are dropped one by one, while the typing around
    // them goes on. The six characters left are well under the limit of 20.
    input->Type("Sa@m<\U0001F600 #1\n_");
    EXPECT_EQ(input->text(), "Sam 1_");
}

}  // namespace
}  // namespace hs::test
