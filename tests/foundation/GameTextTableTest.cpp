/*
 * Compares the game's own text file with the list of keys and argument counts below. For each
 * language, a listed key must have a text whose placeholders are exactly the indices its callers
 * fill. It loads the file directly and needs no world or selected locale.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "foundation/AssetsDirectory.h"
#include "foundation/GameText.h"
#include "platform/locale/StringTable.h"

namespace hs {
namespace {

// Returns the distinct argument indices in a text. A set fits because a translation may repeat a
// placeholder or put them in another order.
std::set<std::string> Placeholders(const std::string& text) {
    // Captures only the digits and skips whatever follows them up to the brace, so "{0:0.0}"
    // counts as "0". Braces that don't start with a digit are not matched.
    static const std::regex placeholder(R"(\{(\d+)[^}]*\})");
    std::set<std::string> out;
    // A default-constructed iterator marks the end of the matches.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it)
        out.insert((*it)[1]);
    return out;
}

// Every key the game passes to GameText, with the number of arguments its
// callers give.
const std::pair<const char*, int> kKeys[] = {
    {"Loading_CheckingRoomCode", 0}, {"Loading_ConnectedServer", 0}, {"Loading_ConnectingServer", 0},
    {"Loading_ConnectionLost", 0}, {"Loading_CreatingRoom", 0}, {"Loading_FailedCreateRoom", 0},
    {"Loading_FailedJoinRoom", 0}, {"Loading_JoiningRoom", 0}, {"Loading_JoiningSpectator", 0},
    {"Loading_LeavingRoom", 0}, {"Loading_LoadingLobbyScene", 0}, {"Loading_LoadingMainMenu", 0},
    {"Loading_LoadingMap", 0}, {"Loading_LoadingMaps", 0}, {"Loading_PreparingLobby", 0}, {"Loading_Ready", 0},
    {"Loading_RoomCreatedLoadingLobby", 0},
    {"CreateRoom_DefaultRoomName", 1}, {"CreateRoom_Error_CreationFailedCreditSaved", 0},
    {"CreateRoom_Error_CreationFailedTryAgain", 0}, {"CreateRoom_Error_EnterRoomName", 0},
    {"CreateRoom_Error_InvalidRoomName", 0}, {"CreateRoom_Error_UnableToCreate", 0},
    {"CreateRoom_Error_WatchFullAd", 0}, {"JoinRoomCode_Error_EnterRoomCode", 0}, {"JoinRoomCode_Error_NotFound", 0},
    {"JoinRoomCode_Error_UnableToJoin", 0}, {"JoinRoomPanel_FindingRooms", 0}, {"JoinRoomPanel_LookingRegion", 0},
    {"Room_Error_FailedToJoin", 0}, {"Room_Error_Full", 0}, {"Room_Error_GameEnded", 0},
    {"Room_Error_GameInProgress", 0}, {"Room_Error_UnableToJoin", 0}, {"Room_Error_UnableToSpectate", 0},
    {"Room_Status_GameEnded", 0}, {"Room_Status_GameInProgress", 0}, {"Room_Status_Waiting", 0},
    {"Username_Label", 1},
    {"Gameplay_HideTime", 0}, {"Gameplay_HostLeft", 0}, {"Gameplay_HuntersComing", 0}, {"Gameplay_PlayerFound", 2},
    {"Gameplay_PlayerJoined", 1}, {"Gameplay_PlayerLeft", 1}, {"GameMode_Basic_Name", 0},
    {"GameMode_Basic_Description", 0}, {"GameMode_Infection_Name", 0}, {"GameMode_Infection_Description", 0},
    {"GameSettings_HunterWaitTime", 1}, {"GameSettings_SearchTime", 1}, {"Lobby_CopiedToClipboard", 1},
    {"Lobby_RoomId", 1}, {"Map_BurgerJoint", 0}, {"Map_Office", 0}, {"Map_Playground", 0}, {"Map_Random", 0},
    {"Map_Supermarket", 0}, {"Player_CantStandHere", 0}, {"Player_NotEnoughSpaceToStand", 0},
    {"Spectating_NoPlayersAlive", 0}, {"WhiteBoard_HunterWaitTime", 1}, {"WhiteBoard_Map", 1},
    {"WhiteBoard_NumberOfHunters", 1}, {"WhiteBoard_SearchTime", 1},
};

TEST(GameTextTableTest, EveryKeyHasItsTextInEveryLanguageWithTheCallersArguments) {
    const auto table = locale::StringTable::LoadFile(DefaultAssetsDirectory() / "Runtime_Text.json");
    EXPECT_EQ(table.Name(), GameText::RuntimeTextTable);
    // The list is compared whole, so adding or removing a language fails here until this line is
    // updated.
    EXPECT_EQ(table.LocaleCodes(), (std::vector<std::string>{"ar", "en"}));
    for (const auto& code : table.LocaleCodes()) {
        for (const auto& [key, arguments] : kKeys) {
            const std::string* text = table.GetEntry(code, key);
            // ASSERT, because the pointer is dereferenced below. The first missing key therefore
            // ends the test, while wrong placeholders are reported for all keys in one run.
            ASSERT_NE(text, nullptr) << code << " " << key;
            std::set<std::string> expected;
            // Two arguments give {"0", "1"}, none gives the empty set. The comparison works both
            // ways: a text that leaves out an argument fails, and so does one that asks for an
            // argument nobody passes.
            for (int i = 0; i < arguments; ++i) expected.insert(std::to_string(i));
            EXPECT_EQ(Placeholders(*text), expected) << code << " " << key;
        }
    }
}

}  // namespace
}  // namespace hs
