/*
 * Checks the room list on a phone named Ben, from the texts shown while a search runs to the rows
 * that let him enter a room. Tests of the list open the real panel and sample its status as time
 * passes; tests of a single row build one from the list's template and call Setup with the state
 * they need. A row first applies its entry rule, then shows an interstitial, then asks the room
 * flow to join. Refusals and failures come back as toasts, and the pending flag shows when a row
 * is locked.
 */
#include "frontend/JoinRoomPanelHandler.h"

#include "platform/locale/LocalizationSettings.h"
#include "scenes/RoomPanelsScene.h"
#include "tests/frontend/MenuPhones.h"

namespace hs {
namespace {

class RoomListTest : public test::MenuPhones {
protected:
    // Adds the phone without opening the list, because some tests must change the world first and
    // others use a row alone.
    void SetUp() override { ben = &AddPhone("Ben"); }

    JoinRoomPanelHandler* OpenList() {
        list = Open(*ben, ListPanel(*ben));
        return list;
    }
    // The status the panel shows: a text key, "no rooms", or "" when hidden.
    std::string Status() {
        return In(*ben, [&]() -> std::string {
            if (!list->roomSearchStatusRoot->activeSelf()) return "";
            if (list->errorMessageHolder->activeSelf()) {
                // The three parts of the status area exclude one another, so reading the error
                // state also checks that the loading message and the text are hidden.
                EXPECT_FALSE(list->loadingMessageHolder->activeSelf());
                EXPECT_FALSE(list->roomSearchStatusText->gameObject()->activeSelf());
                return "no rooms";
            }
            // The question mark matches no expected status, so a visible status without a key
            // fails the comparison instead of passing as hidden.
            return list->currentRoomSearchMessageKey().value_or("?");
        });
    }
    // A row of the list's own template, set up by hand.
    RoomItemHandler* Row() {
        return In(*ben, [&] {
            engine::GameObject* root = ben->world->CreateGameObject("Content");
            return ben->world->Instantiate(RoomPanelsScene::RoomItemTemplate(), root->transform())
                ->GetComponent<RoomItemHandler>();
        });
    }
    std::vector<mobile::HapticPreset> Haptics() {
        return In(*ben, [&] { return mobile::HapticServiceHeadless::Of(*ben->world).presetsPlayed(); });
    }

    Phone* ben = nullptr;
    JoinRoomPanelHandler* list = nullptr;
};

TEST_F(RoomListTest, AnEmptySearchSaysFindingThenRegionThenNoRooms) {
    OpenList();
    struct Step {
        double at;
        const char* status;
    };
    // The samples lie 0.1 s either side of the two changes, at 2 s and at 5 s after opening. The
    // last one shows that the final status stays.
    const Step steps[] = {{0.1, JoinRoomPanelHandler::FindingRoomsKey}, {1.9, JoinRoomPanelHandler::FindingRoomsKey},
                          {2.1, JoinRoomPanelHandler::LookingRegionKey}, {4.9, JoinRoomPanelHandler::LookingRegionKey},
                          {5.1, "no rooms"},                                {8.0, "no rooms"}};
    double now = 0;
    for (const Step& step : steps) {
        // Steps hold times since the panel opened, while Run takes a duration. From 0.1 to 1.9,
        // for example, it runs 1.8 s.
        Run(step.at - now);
        now = step.at;
        EXPECT_EQ(Status(), step.status) << step.at << " s";
    }
    // A new search starts over.
    In(*ben, [&] { list->RefreshRoomList(); });
    EXPECT_EQ(Status(), JoinRoomPanelHandler::FindingRoomsKey);
    // Had the refresh kept the old clock, which stood at 8 s, this would already say there are no
    // rooms.
    Run(2.1);
    EXPECT_EQ(Status(), JoinRoomPanelHandler::LookingRegionKey);
}

TEST_F(RoomListTest, WithoutTheRoomFlowTheListSaysNoRoomsAtOnce) {
    In(*ben, [&] { engine::DestroyImmediate(FusionRoomFlow::Instance()->gameObject()); });
    OpenList();
    EXPECT_EQ(Status(), "no rooms");
    Run(6);
    EXPECT_EQ(Status(), "no rooms");
}

TEST_F(RoomListTest, ALanguageChangeRereadsTheStatusText) {
    OpenList();
    Run(2.1);
    ASSERT_EQ(Status(), JoinRoomPanelHandler::LookingRegionKey);
    const std::string english = list->roomSearchStatusText->text();
    In(*ben, [&] {
        auto& settings = locale::LocalizationSettings::Of(*ben->world);
        settings.SetSelectedLocale(settings.GetAvailableLocales()->GetLocale(locale::LocaleIdentifier("ar")));
    });
    // No time is run after the change, so the text must be read again by the change itself and not
    // by a later step of the search.
    EXPECT_EQ(list->roomSearchStatusText->text(), Text(*ben, JoinRoomPanelHandler::LookingRegionKey));
    EXPECT_NE(list->roomSearchStatusText->text(), english);
}

TEST_F(RoomListTest, ListedRoomsReplaceTheStatusAndShowTheirPlayersAndState) {
    Phone& ava = AddPhone("Ava");
    ASSERT_TRUE(room.Create(*ava.world, true, 4));
    std::vector<std::string> statuses;
    OpenList();
    In(*ben, [&] {
        // Added after the panel has opened, so the first status text is not recorded. What is left
        // to catch is any later change once rooms are listed.
        list->roomSearchStatusText->onTextChanged.AddListener([&](std::string text) { statuses.push_back(text); });
    });
    ASSERT_TRUE(room.RunUntil([&] { return !list->spawnedRoomItems().empty(); }, 1.0));
    EXPECT_EQ(Status(), "");
    EXPECT_TRUE(list->currentSearchHasRooms());
    // Runs past both the 2 s and the 5 s change, to show that a search with rooms no longer moves
    // through them.
    Run(6);
    EXPECT_EQ(Status(), "");
    EXPECT_TRUE(statuses.empty()) << statuses.front();
    ASSERT_EQ(list->spawnedRoomItems().size(), 1u);
    RoomItemHandler* row = list->spawnedRoomItems().front().Get();
    EXPECT_EQ(row->roomNameText->text(), "Den");
    EXPECT_EQ(row->currentPlayersText->text(), "1/4");
    EXPECT_EQ(row->currentRommStatusText->text(), In(*ben, [] { return GameText::RoomStatus(GameState::Lobby); }));
    EXPECT_TRUE(row->_join->activeSelf());
    EXPECT_FALSE(row->_spectate->activeSelf());
    EXPECT_TRUE(row->joinButton->IsInteractable());
}

TEST_F(RoomListTest, ARoomThatCannotBeEnteredSaysWhyWithoutAnAd) {
    using R = RoomEntryAvailabilityReason;
    struct Case {
        R reason;
        GameState state;
        int players, max;
        std::function<std::string()> text;
    };
    // Wraps the key in a function, so the text is looked up when the loop calls it inside Ben's
    // world and not while the table is built.
    auto key = [](const char* k) { return [k] { return GameText::Get(k); }; };
    const Case cases[] = {
        {R::RoomClosed, GameState::GameInProgress, 2, 8, [] { return GameText::RoomUnavailableMessage(GameState::GameInProgress); }},
        {R::GameEnded, GameState::GameEnded, 2, 8, key("Room_Error_GameEnded")},
        {R::GameplaySlotsFull, GameState::Lobby, 8, 8, key("Room_Error_Full")},
        {R::SpectatorSlotsFull, GameState::GameInProgress, 8, 8, key("Room_Error_Full")},
        {R::SpectatorsDisabled, GameState::GameInProgress, 2, 8, key("Room_Error_UnableToSpectate")},
        {R::UnsupportedGameState, GameState::Lobby, 2, 8, key("Room_Error_UnableToJoin")},
        {R::NullSession, GameState::Lobby, 2, 8, key("Room_Error_UnableToJoin")},
        // Still open by its rules, but the count shows it full.
        {R::AvailableAsPlayer, GameState::Lobby, 16, 16, key("Room_Error_Full")},
        {R::AvailableAsPlayer, GameState::GameEnded, 2, 8, [] { return GameText::RoomUnavailableMessage(GameState::GameEnded); }},
    };
    for (const Case& c : cases) {
        RoomItemHandler* row = Row();
        // The reason is passed in directly, which allows pairs the rules would not give, such as
        // an open room with 16 of 16 players. The row must still refuse that one.
        In(*ben, [&] { row->Setup("Den", c.players, c.max, c.state, {c.reason, RoomJoinMode::Player}); });
        const std::size_t before = Toasts(*ben).size();
        Press(*ben, row->joinButton->gameObject());
        In(*ben, [&] { row->JoinRoom(); });  // the button may be locked; the rule is the row's
        const auto& toasts = Toasts(*ben);
        // The press and the direct call may each raise a toast, so at least one is required and
        // the newest is compared.
        ASSERT_GE(toasts.size(), before + 1) << ToString(c.reason);
        EXPECT_EQ(toasts.back(), In(*ben, c.text)) << ToString(c.reason);
        EXPECT_FALSE(row->isJoinPending()) << ToString(c.reason);
    }
    EXPECT_EQ(Shows(*ben, "INTER"), 0);
    EXPECT_FALSE(In(*ben, [&] { return Flow(*ben).RoomStartInProgress(); }));
}

TEST_F(RoomListTest, TheRowsFacesAndButtonFollowItsEntryRule) {
    struct Case {
        GameState state;
        bool canEnter;
        RoomEntryAvailabilityReason reason;
        bool joinFace, spectateFace, interactable;
    };
    const Case cases[] = {
        {GameState::Lobby, true, RoomEntryAvailabilityReason::AvailableAsPlayer, true, false, true},
        {GameState::GameInProgress, true, RoomEntryAvailabilityReason::AvailableAsSpectator, false, true, true},
        {GameState::Lobby, false, RoomEntryAvailabilityReason::UnsupportedGameState, false, false, false},
        {GameState::GameEnded, true, RoomEntryAvailabilityReason::AvailableAsPlayer, false, false, true},
    };
    for (const Case& c : cases) {
        RoomItemHandler* row = Row();
        // This Setup takes a plain yes or no, and the row works out the reason from the state. Yes
        // gives a player place in the lobby and a spectator place during a game; no gives an
        // unsupported state.
        In(*ben, [&] { row->Setup("Den", 1, 8, c.state, c.canEnter); });
        EXPECT_EQ(row->availability().Reason, c.reason);
        EXPECT_EQ(row->_join->activeSelf(), c.joinFace);
        EXPECT_EQ(row->_spectate->activeSelf(), c.spectateFace);
        EXPECT_EQ(row->joinButton->IsInteractable(), c.interactable);
    }
}

TEST_F(RoomListTest, AListedNameIsShownAsPlainTextWithoutInvisibleCharacters) {
    RoomItemHandler* row = Row();
    In(*ben, [&] { row->Setup("<b>Den</b>\u200B\u202E", 1, 8, GameState::Lobby, RoomEntryAvailability::Player()); });
    EXPECT_FALSE(row->roomNameText->richText());
    EXPECT_EQ(row->roomNameText->text(), "<b>Den</b>");
    // Cleaning is for display. The two invisible characters must stay in the stored name, or the
    // join would ask for a different session.
    EXPECT_EQ(row->roomName(), "<b>Den</b>\u200B\u202E");  // the session is asked for by its own name
}

TEST_F(RoomListTest, ALongNameScrollsToItsEndAndBackWhileAShortOneStays) {
    RoomItemHandler* longRow = Row();
    RoomItemHandler* shortRow = Row();
    const std::string longName(30, 'W');
    In(*ben, [&] {
        longRow->Setup(longName, 1, 8, GameState::Lobby, true);
        shortRow->Setup("Den", 1, 8, GameState::Lobby, true);
    });
    // The text has to move by the part that does not fit, plus 40 units. A text of width 500 in a
    // box of 300 would travel 240.
    const float distance = longRow->roomNameText->PreferredWidth() - RoomPanelsScene::RoomNameWidth + 40;
    ASSERT_GT(distance, 40);
    const float travel = distance / longRow->roomNameScrollSpeed;
    // The scroll starts about 1 s after Setup, so at 0.9 s nothing has moved. At 1.1 s plus half
    // the travel time it is on its way.
    Run(0.9);
    EXPECT_FLOAT_EQ(longRow->marqueeOffset(), 0);
    Run(0.2 + travel / 2);
    EXPECT_GT(longRow->marqueeOffset(), 0);
    EXPECT_LT(longRow->marqueeOffset(), distance);
    // The left margin shrinks by as much as the right one grows, so the text shifts sideways while
    // its area keeps its width.
    EXPECT_FLOAT_EQ(longRow->roomNameText->margin().left, -longRow->marqueeOffset());
    EXPECT_FLOAT_EQ(longRow->roomNameText->margin().right, longRow->marqueeOffset());
    // Now 1.1 s plus the full travel time has passed, which is just beyond the end of the scroll.
    Run(travel / 2);
    EXPECT_FLOAT_EQ(longRow->marqueeOffset(), distance);
    Run(0.6);
    EXPECT_FLOAT_EQ(longRow->marqueeOffset(), distance);  // the pause at the end
    // The pause at the end lasts about 1 s: it still holds 0.7 s after arrival and is over by 1.2
    // s. The return is a jump, as the offset is exactly 0 again.
    Run(0.5);
    EXPECT_FLOAT_EQ(longRow->marqueeOffset(), 0);
    EXPECT_FLOAT_EQ(longRow->roomNameText->margin().left, 0);
    EXPECT_FLOAT_EQ(shortRow->marqueeOffset(), 0);
    EXPECT_FLOAT_EQ(shortRow->roomNameText->margin().left, 0);
}

TEST_F(RoomListTest, AFailedJoinFromARowSaysWhyAndUnlocksIt) {
    RoomItemHandler* row = Row();
    // No room of this name was created, so the row passes its own rule and the join fails later in
    // the flow.
    In(*ben, [&] { row->Setup("Gone", 1, 8, GameState::Lobby, RoomEntryAvailability::Player()); });
    Press(*ben, row->joinButton->gameObject());
    EXPECT_TRUE(row->isJoinPending());
    EXPECT_FALSE(row->joinButton->IsInteractable());
    Press(*ben, row->joinButton->gameObject());  // locked while it runs
    EXPECT_EQ(Shows(*ben, "INTER"), 1);
    ASSERT_TRUE(room.RunUntil([&] { return !row->isJoinPending(); }, 20));
    EXPECT_TRUE(row->joinButton->IsInteractable());
    EXPECT_EQ(LastToast(*ben), In(*ben, [&] { return Flow(*ben).GetLastRoomStartFailureMessage(RoomJoinMode::Player); }));
    EXPECT_EQ(Haptics().back(), mobile::HapticPreset::Failure);
}

TEST_F(RoomListTest, ARowGoneWithItsListDuringTheInterstitialStartsNoJoin) {
    RoomItemHandler* row = Row();
    In(*ben, [&] { row->Setup("Den", 1, 8, GameState::Lobby, RoomEntryAvailability::Player()); });
    Press(*ben, row->joinButton->gameObject());
    ASSERT_EQ(Shows(*ben, "INTER"), 1);
    // The join is still waiting on the interstitial here. When the ad ends, the row that asked for
    // it no longer exists, so no start may follow.
    In(*ben, [&] { engine::DestroyImmediate(row->gameObject()); });
    Run(3);
    EXPECT_FALSE(In(*ben, [&] { return Flow(*ben).RoomStartInProgress(); }));
    EXPECT_FALSE(InRoom(*ben));
}

}  // namespace
}  // namespace hs
