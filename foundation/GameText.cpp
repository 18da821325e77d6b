/*
 * Looks texts up by key and, when the selected locale is Arabic, shapes them for display as the
 * last step. GetRaw and the Raw methods stop before shaping and Display completes the work, so a
 * text made from other texts is shaped once, as a whole. The room, mode and map helpers choose a
 * key and then follow the same path.
 */
#include "foundation/GameText.h"

#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/locale/ArabicShaping.h"
#include "platform/locale/LocalizationSettings.h"

namespace hs {

namespace {

constexpr std::string_view InfectionModeName = "Infection";

// Expects text without tags; FixArabicRichText keeps the tags away from it.
std::string Shape(std::string_view text) {
    return locale::ShapeArabic(text, {.keepTashkeel = GameText::ShowArabicTashkeel,
                                      .hinduDigits = GameText::UseArabicHinduNumbers});
}

}  // namespace

std::string GameText::Get(std::string_view key) { return Display(GetRaw(key)); }

// The arguments are filled in before Display runs, so they are shaped together with the sentence
// around them.
std::string GameText::Get(std::string_view key, std::span<const FormatArg> arguments) {
    return Display(GetRaw(key, arguments));
}

std::string GameText::GetRaw(std::string_view key) { return GetRaw(key, {}); }

std::string GameText::GetRaw(std::string_view key, std::span<const FormatArg> arguments) {
    auto* settings = locale::LocalizationSettings::Current();
    if (!settings) {
        Log::Error("No localisation service for text '" + std::string(key) + "'.");
        // The key stands in for the text. IsArabicSelected is false without a service too, so the
        // key is shown unshaped.
        return std::string(key);
    }
    return settings->GetLocalizedString(RuntimeTextTable, key, arguments);
}

// The reference is made without passing through Display, so no Arabic shaping has been applied to
// its text here.
locale::LocalizedString GameText::Localized(std::string_view key) {
    return locale::LocalizedString(std::string(RuntimeTextTable), std::string(key));
}

bool GameText::IsArabicLocaleCode(std::string_view code) {
    if (code.empty()) return false;
    // Without a '-' find gives npos and the whole code is compared. "ar-EG" is cut to "ar" and
    // matches, while "ar_EG" stays whole and does not, unlike in
    // GameLocalePreference::GetLanguageCode.
    return Text::EqualsIgnoreCase(code.substr(0, code.find('-')), ArabicLanguageCode);
}

bool GameText::IsArabicSelected() {
    auto* settings = locale::LocalizationSettings::Current();
    if (!settings) return false;
    auto selected = settings->GetSelectedLocale();
    return selected && IsArabicLocaleCode(selected->Identifier().Code());
}

// For raw text only: a result of Get has already been through Display and would be shaped a second
// time.
std::string GameText::ForDisplay(std::string_view text) { return Display(std::string(text)); }

// Takes the looked-up text over, so a text outside Arabic is handed on
// without another copy.
std::string GameText::Display(std::string text) {
    if (text.empty() || !IsArabicSelected()) return text;
    return FixArabicRichText(text);
}

std::string GameText::FixArabicRichText(std::string_view text) {
    // Without a tag the whole text is one segment, so the split below is not needed.
    if (text.find('<') == std::string_view::npos) return Shape(text);
    std::string output;
    std::string segment;
    output.reserve(text.size());
    segment.reserve(text.size());
    bool insideTag = false;
    // Going byte by byte does not split a tag wrongly in UTF-8, where the bytes of '<' and '>' do
    // not occur inside a longer character.
    for (char c : text) {
        if (c == '<') {
            // Text gathered so far is written out before the tag, to keep the order. In
            // "ab<b>cd</b>" the pieces "ab" and "cd" are shaped separately and both tags are
            // copied as they stand. A '<' with no closing '>' leaves the rest of the text
            // unshaped.
            AppendFixedArabicSegment(output, segment);
            output.push_back(c);
            insideTag = true;
        } else if (insideTag) {
            output.push_back(c);
            if (c == '>') insideTag = false;
        } else {
            segment.push_back(c);
        }
    }
    // Text after the last tag has no '<' to trigger its output, so it is written here.
    AppendFixedArabicSegment(output, segment);
    return output;
}

void GameText::AppendFixedArabicSegment(std::string& output, std::string& segment) {
    if (segment.empty()) return;
    // Blank runs between tags are copied unchanged, which keeps their spacing.
    output += Text::IsNullOrWhiteSpace(segment) ? segment : Shape(segment);
    // The caller goes on filling the same string, so it must be empty for the next piece.
    segment.clear();
}

std::string GameText::RoomStatus(GameState state) {
    switch (state) {
        case GameState::GameEnded: return Get("Room_Status_GameEnded");
        case GameState::GameInProgress: return Get("Room_Status_GameInProgress");
        // A state other than the two above is shown as waiting.
        default: return Get("Room_Status_Waiting");
    }
}

std::string GameText::RoomUnavailableMessage(GameState state) {
    // Every state but GameEnded gets the in-progress message, so this should be asked only about a
    // room that cannot be joined.
    return Get(state == GameState::GameEnded ? "Room_Error_GameEnded" : "Room_Error_GameInProgress");
}

// A mode named "Infection" (any case) is that mode; every other name is the
// basic one.
GameplayMode GameText::ModeOfName(std::string_view modeName) {
    return Text::EqualsIgnoreCase(modeName, InfectionModeName) ? GameplayMode::Infection : GameplayMode::Basic;
}

std::string GameText::GameModeNameRaw(GameplayMode mode) {
    return GetRaw(mode == GameplayMode::Infection ? "GameMode_Infection_Name" : "GameMode_Basic_Name");
}

std::string GameText::GameModeDescriptionRaw(GameplayMode mode) {
    return GetRaw(mode == GameplayMode::Infection ? "GameMode_Infection_Description" : "GameMode_Basic_Description");
}

std::string GameText::GameModeName(std::string_view modeName) { return GameModeName(ModeOfName(modeName)); }
std::string GameText::GameModeDescription(std::string_view modeName) {
    return GameModeDescription(ModeOfName(modeName));
}
std::string GameText::GameModeName(GameplayMode mode) { return Display(GameModeNameRaw(mode)); }
std::string GameText::GameModeDescription(GameplayMode mode) { return Display(GameModeDescriptionRaw(mode)); }

std::string GameText::MapNameRaw(std::string_view mapName) {
    // Pairs of map name and text key. The name is compared ignoring case, so "burger joint" finds
    // "Map_BurgerJoint". A new map needs a row here to get a localised name.
    static constexpr std::pair<std::string_view, std::string_view> maps[] = {
        {"Playground", "Map_Playground"}, {"Office", "Map_Office"},   {"Random", "Map_Random"},
        {"Supermarket", "Map_Supermarket"}, {"Burger Joint", "Map_BurgerJoint"},
    };
    for (const auto& [name, key] : maps)
        if (Text::EqualsIgnoreCase(mapName, name)) return GetRaw(key);
    // An unlisted map keeps the name it came with; MapName still passes that through Display.
    return std::string(mapName);
}

std::string GameText::MapName(std::string_view mapName) { return Display(MapNameRaw(mapName)); }

}  // namespace hs
