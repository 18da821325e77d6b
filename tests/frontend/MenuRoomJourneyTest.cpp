/*
 * Plays whole journeys from the menu into a shared room, with one phone hosting and another
 * joining by list row, by typed code or through the room flow's own call. The host side lives in
 * CreateFromMenu and HostPrivateRoom, and the tests add the joining side. Creating and joining
 * finish some time after the press, so a test waits with RunUntil for InRoom or
 * EveryoneSeesEveryone before it reads the result.
 */
#include "platform/core/Text.h"
#include "platform/ui/FindChild.h"
#include "platform/ui/Toggle.h"
#include "tests/frontend/MenuPhones.h"

namespace hs {
namespace {

// Players who only use the menu: one creates a room on its create panel
// (watching the rewarded ad), the others find it in the public list or type
// its code, and all end up seeing each other in the room.
class MenuRoomJourneyTest : public test::MenuPhones {
protected:
    // Finds a control by name below the panel, inside the phone's world. The name must exist
    // there, since the result is used without a null check.
    engine::GameObject* Control(Phone& phone, engine::Component* panel, const char* name) {
        return In(phone, [&] { return ui::FindChildByName(*panel->transform(), name)->gameObject(); });
    }

    // The host's panel: name, players, privacy, then create.
    void CreateFromMenu(Phone& host, bool isPublic, int maxPlayers) {
        // A failed assertion here ends only this helper. The caller notices through its own wait
        // for InRoom, which then runs out.
        ASSERT_TRUE(ToMainPanel(host, "Ava"));
        TapMainPanel(host, "Btn_CreateRoom");
        CreateRoomPanelHandler* panel = CreatePanel(host);
        ASSERT_TRUE(panel->gameObject()->activeInHierarchy());
        In(host, [&] {
            Type(panel->roomNameInput.Get(), "Den");
            auto* privacy = ui::FindChildComponent<ui::Toggle>(*panel->transform(), "PublicToggle");
            // Setting the opposite value first makes the second call a real change, so the
            // toggle's listeners hear the wanted value whatever it started with.
            privacy->SetIsOn(!isPublic);
            privacy->SetIsOn(isPublic);
        });
        // Counts up from a panel that starts at 2 players: for 4 the loop runs with i = 2 and 3
        // and presses twice, for 2 it presses nothing.
        for (int i = 2; i < maxPlayers; ++i) Press(host, Control(host, panel, "IncreaseMaxPlayers"));
        Press(host, Control(host, panel, "CreateRoom"));
        // The press has shown the ad, but its reward is still to come, so the host is not expected
        // in a room yet when this returns.
        EXPECT_EQ(Shows(host, "REWARDED"), 1);
    }

    // Ava's private room for two, made on her create panel: its code ("" when it failed).
    std::string HostPrivateRoom() {
        Phone& ava = AddPhone("Ava");
        CreateFromMenu(ava, false, 2);
        if (!room.RunUntil([&] { return InRoom(ava); }, 15)) return "";
        return In(ava, [&] { return Flow(ava).CurrentRoomCode().value_or(""); });
    }

    bool EveryoneSeesEveryone() { return room.RunUntil([&] { return room.AllSeeEveryone(); }, 20); }
};

TEST_F(MenuRoomJourneyTest, APlayerCreatesAPublicRoomFromTheMenuAndAnotherJoinsItFromTheList) {
    Phone& ava = AddPhone("Ava");
    Phone& ben = AddPhone("Ben");
    CreateFromMenu(ava, true, 4);
    ASSERT_TRUE(room.RunUntil([&] { return InRoom(ava); }, 15));
    EXPECT_TRUE(In(ava, [&] { return Flow(ava).CurrentRoomIsPublic(); }));
    // Two presses on top of the starting 2 have reached the room itself, not just the panel's
    // text.
    EXPECT_EQ(In(ava, [&] { return Flow(ava).CurrentRoomMaxPlayers(); }), 4);

    ASSERT_TRUE(ToMainPanel(ben, "Ben"));
    TapMainPanel(ben, "Btn_JoinRoom");
    JoinRoomPanelHandler* list = ListPanel(ben);
    ASSERT_TRUE(room.RunUntil([&] { return !list->spawnedRoomItems().empty(); }, 5));
    RoomItemHandler* row = list->spawnedRoomItems().front().Get();
    EXPECT_EQ(row->roomNameText->text(), "Den");
    // Ava is the one player in a room for four.
    EXPECT_EQ(row->currentPlayersText->text(), "1/4");
    Press(ben, row->joinButton->gameObject());
    EXPECT_EQ(Shows(ben, "INTER"), 1);
    ASSERT_TRUE(EveryoneSeesEveryone());
    EXPECT_EQ(In(ben, [&] { return mobile::HapticServiceHeadless::Of(*ben.world).presetsPlayed().back(); }),
              mobile::HapticPreset::Success);
    // Full-screen ads stay away from live rooms.
    EXPECT_FALSE(In(ben, [&] { return AdsController::Instance()->ShowInterstitialAd(nullptr); }));
    // Still the one from the join: the refused request did not reach the mediation.
    EXPECT_EQ(Shows(ben, "INTER"), 1);
}

TEST_F(MenuRoomJourneyTest, AListUpdateDuringTheInterstitialDoesNotLoseTheTappedJoin) {
    Phone& ava = AddPhone("Ava");
    Phone& ben = AddPhone("Ben");
    CreateFromMenu(ava, true, 4);
    ASSERT_TRUE(room.RunUntil([&] { return InRoom(ava); }, 15));
    // The list is opened by showing its root, so Ben skips the splash, terms and name steps here.
    JoinRoomPanelHandler* list = Open(ben, ListPanel(ben));
    ASSERT_TRUE(room.RunUntil([&] { return !list->spawnedRoomItems().empty(); }, 5));
    // A Ref turns false once its object is destroyed, which is how the test sees that the tapped
    // row is gone. A raw pointer could not tell.
    engine::Ref<RoomItemHandler> tapped = list->spawnedRoomItems().front();
    Press(ben, tapped->joinButton->gameObject());
    ASSERT_EQ(Shows(ben, "INTER"), 1);
    // Refreshes straight after the press, with no time run in between, so the list rebuilds while
    // the join is still waiting on the ad.
    In(ben, [&] { Flow(ben).RefreshPublicRooms(); });
    ASSERT_TRUE(room.RunUntil([&] { return !tapped; }, 1)) << "the list replaced its rows";
    ASSERT_TRUE(EveryoneSeesEveryone());
}

TEST_F(MenuRoomJourneyTest, APlayerTypesThePrivateRoomsCodeInLowerCaseWithSpacesAndJoins) {
    Phone& cai = AddPhone("Cai");
    const std::string code = HostPrivateRoom();
    // Also stops the test when hosting failed, as the code is then empty.
    ASSERT_EQ(code.size(), 6u);

    ASSERT_TRUE(ToMainPanel(cai, "Cai"));
    TapMainPanel(cai, "Btn_CreateRoom");
    CreateRoomPanelHandler* panel = CreatePanel(cai);
    // Text before :: names the core text helpers, although the fixture has a method called Text,
    // because such a lookup passes over functions.
    In(cai, [&] { Type(panel->roomCodeInput.Get(), "  " + Text::ToLower(code) + " "); });
    Press(cai, Control(cai, panel, "JoinByCode"));
    ASSERT_TRUE(EveryoneSeesEveryone());
    EXPECT_FALSE(In(cai, [&] { return CreateRoomPanelHandler::HasPendingReward(); }));
}

TEST_F(MenuRoomJourneyTest, TheFacadesJoinFromATypedCodeAnswersOnceWhateverItGets) {
    Phone& cai = AddPhone("Cai");
    const std::string code = HostPrivateRoom();

    // Collects the answers in order, so its size shows how often the callback ran and a second
    // answer to one request would be seen.
    std::vector<bool> answers;
    auto answer = [&](bool joined) { answers.push_back(joined); };
    ui::InputField* field = In(cai, [&] { return cai.world->CreateGameObject("Code")->AddComponent<ui::InputField>(); });
    In(cai, [&] { Flow(cai).JoinPrivateRoomByCodeFromUI(nullptr, answer); });
    In(cai, [&] {
        field->SetText("   ");
        Flow(cai).JoinPrivateRoomByCodeFromUI(field, answer);
    });
    // No frame has run since the two calls, so a missing field and a blank one are both refused
    // before the call returns.
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_FALSE(In(cai, [&] { return Flow(cai).RoomStartInProgress(); }));

    In(cai, [&] {
        field->SetText(" " + Text::ToLower(code) + " ");
        Flow(cai).JoinPrivateRoomByCodeFromUI(field, answer);
    });
    // Two refusals are already in the list, so the real join brings the third answer.
    ASSERT_TRUE(room.RunUntil([&] { return answers.size() == 3; }, 15));
    EXPECT_TRUE(answers.back());
    ASSERT_TRUE(EveryoneSeesEveryone());
}

}  // namespace
}  // namespace hs
