#pragma once

#include <concepts>
#include <span>
#include <string>
#include <string_view>

#include "foundation/GameTypes.h"
#include "platform/core/Format.h"
#include "platform/locale/LocalizedString.h"

namespace hs {

// Every text the game shows by itself comes from the "Runtime_Text" table
// through here. With an Arabic locale selected the text is turned into its
// right-to-left display form; rich-text tags stay as they are. Nothing is
// cached: a change of language shows on the next call.
class GameText {
public:
    static constexpr std::string_view RuntimeTextTable = "Runtime_Text";
    static constexpr std::string_view ArabicLanguageCode = "ar";
    static constexpr bool ShowArabicTashkeel = true;
    static constexpr bool UseArabicHinduNumbers = false;

    GameText() = delete;

    static std::string Get(std::string_view key);
    // {0} is the first argument. Player-written text is only ever an argument.
    static std::string Get(std::string_view key, std::span<const FormatArg> arguments);
    template <typename... Args>
        requires(sizeof...(Args) > 0 && (!std::convertible_to<const Args&, std::span<const FormatArg>> && ...))
    static std::string Get(std::string_view key, const Args&... args) {
        const FormatArg list[] = {MakeFormatArg(args)...};
        return Get(key, std::span<const FormatArg>(list));
    }

    static std::string ForDisplay(std::string_view text);

    // A live reference to the key; the caller sets its arguments, refreshes
    // it and listens to its changes.
    static locale::LocalizedString Localized(std::string_view key);

    static std::string RoomStatus(GameState state);
    static std::string RoomUnavailableMessage(GameState state);
    static std::string GameModeName(std::string_view modeName);
    static std::string GameModeDescription(std::string_view modeName);
    static std::string GameModeName(GameplayMode mode);
    static std::string GameModeDescription(GameplayMode mode);
    // The localised name of a known map, undisplayed, for use as an
    // argument of another text (which is then shaped once, as a whole).
    static std::string MapNameRaw(std::string_view mapName);
    static std::string MapName(std::string_view mapName);

    // Whether a locale code means the Arabic display form: the part before
    // the first '-' (only '-') is "ar", ignoring case.
    static bool IsArabicLocaleCode(std::string_view code);

private:
    static std::string GetRaw(std::string_view key);
    static std::string GetRaw(std::string_view key, std::span<const FormatArg> arguments);
    static bool IsArabicSelected();
    static std::string Display(std::string text);
    static std::string FixArabicRichText(std::string_view text);
    static void AppendFixedArabicSegment(std::string& output, std::string& segment);
    static GameplayMode ModeOfName(std::string_view modeName);
    static std::string GameModeNameRaw(GameplayMode mode);
    static std::string GameModeDescriptionRaw(GameplayMode mode);
};

}  // namespace hs
