/*
 * Plays a phone named Ava through the create-room panel and checks the stages of a press: the
 * typed text is judged, then the reward or ad is settled, then the room start runs. The pending
 * reward lives in the player preferences, so tests plant, read and delete it there to see when it
 * is kept or spent. After a press the simulation is run forward, and toasts, ad counts and room
 * state are compared. Joining by code takes a similar path with an interstitial instead of a
 * rewarded ad.
 */
#include "frontend/CreateRoomPanelHandler.h"

#include "platform/ui/FindChild.h"
#include "tests/frontend/MenuPhones.h"

namespace hs {
namespace {

class CreateRoomPanelTest : public test::MenuPhones {
protected:
    void SetUp() override {
        ava = &AddPhone("Ava");
        panel = Open(*ava, CreatePanel(*ava));
        ASSERT_TRUE(panel);
    }

    // The panel must still be alive and hold a child of this name, as both are dereferenced here.
    // The search runs inside Ava's world, like the other calls that touch her objects.
    engine::GameObject* Control(const char* name) {
        return In(*ava, [&] { return ui::FindChildByName(*panel->transform(), name)->gameObject(); });
    }
    void PressCreate(const std::string& name) {
        In(*ava, [&] { panel->roomNameInput->SetText(name); });
        Press(*ava, Control("CreateRoom"));
    }
    void PressJoin(const std::string& code) {
        In(*ava, [&] { Type(panel->roomCodeInput.Get(), code); });
        Press(*ava, Control("JoinByCode"));
    }
    engine::PlayerPrefs& Prefs() { return ava->world->playerPrefs(); }
    // A key that does not exist reads as 0, so this cannot tell a deleted reward from a stored 0.
    // A test that cares about the difference also asks HasKey.
    bool RewardHeld() { return Prefs().GetInt(CreateRoomPanelHandler::PendingRoomCreationRewardKey, 0) == 1; }
    void HoldReward() {
        Prefs().SetInt(CreateRoomPanelHandler::PendingRoomCreationRewardKey, 1);
        Prefs().Save();
    }

    Phone* ava = nullptr;
    // The scene of a created room takes the menu, and this panel, away.
    engine::Ref<CreateRoomPanelHandler> panel;
};

TEST_F(CreateRoomPanelTest, ANameThatIsBlankOrHasRefusedCharactersIsRefusedBeforeAnyAd) {
    struct Case {
        const char* typed;
        const char* key;
    };
    const Case cases[] = {
        {"", "CreateRoom_Error_EnterRoomName"},
        {"    ", "CreateRoom_Error_EnterRoomName"},
        {"<x>", "CreateRoom_Error_InvalidRoomName"},
        {"Den@Home", "CreateRoom_Error_InvalidRoomName"},
        {"Den\u200B", "CreateRoom_Error_InvalidRoomName"},
    };
    for (const Case& c : cases) {
        PressCreate(c.typed);
        EXPECT_EQ(LastToast(*ava), Text(*ava, c.key)) << c.typed;
        EXPECT_FALSE(panel->isCreatingRoom()) << c.typed;
    }
    // Checked after the loop, so the zero covers all five refused names together.
    EXPECT_EQ(Shows(*ava, "REWARDED"), 0);
    EXPECT_FALSE(InRoom(*ava));
}

TEST_F(CreateRoomPanelTest, AWatchedAdCreatesTheRoomWithTheTrimmedNameAndSpendsTheReward) {
    // Two spaces on each side: the input field itself must show the trimmed text, and the room
    // must later carry the same three letters.
    PressCreate("  Den  ");
    EXPECT_EQ(panel->roomNameInput->text(), "Den");
    EXPECT_TRUE(panel->isCreatingRoom());
    Press(*ava, Control("CreateRoom"));  // a second press while creating
    EXPECT_EQ(Shows(*ava, "REWARDED"), 1);
    ASSERT_TRUE(room.RunUntil([&] { return InRoom(*ava); }, 15));
    // The extra half second lets the work that follows the room entry finish before the reward is
    // read.
    Run(0.5);
    EXPECT_EQ(Shows(*ava, "REWARDED"), 1);
    EXPECT_FALSE(RewardHeld());
    EXPECT_FALSE(Prefs().HasKey(CreateRoomPanelHandler::PendingRoomCreationRewardKey));
    EXPECT_EQ(In(*ava, [&] { return *Flow(*ava).CurrentRoomName(); }), "Den");
}

TEST_F(CreateRoomPanelTest, TheRewardGateDecidesWhetherAnAdShowsAndWhatIsKept) {
    struct Case {
        const char* name;
        bool rewardHeld, adsSwitchedOff, adCutShort, noAdsController;
        int adsShown;
        bool created;
        const char* toastKey;  // nullptr: none
    };
    const Case cases[] = {
        {"held reward", true, false, false, false, 0, true, nullptr},
        {"ads switched off", false, true, false, false, 0, true, nullptr},
        {"closed without reward", false, false, true, false, 1, false, "CreateRoom_Error_WatchFullAd"},
        {"no ads controller", false, false, false, true, 0, false, "CreateRoom_Error_WatchFullAd"},
    };
    // The cases share one world. Preferences are wiped and both ad settings are written again on
    // each pass, so nothing set for one case decides the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs().DeleteAll();
        if (c.rewardHeld) HoldReward();
        In(*ava, [&] {
            Show::Values().Show_Ads = !c.adsSwitchedOff;
            ava->mediation->rewarded.grantReward = !c.adCutShort;
            // No step of the loop puts the controller back, so the case that destroys it has to
            // come last.
            if (c.noAdsController) engine::DestroyImmediate(AdsController::Instance()->gameObject());
        });
        // Ad shows and toasts pile up over the cases, so each case is judged by the difference
        // from its own starting counts.
        const int before = Shows(*ava, "REWARDED");
        const std::size_t toasts = Toasts(*ava).size();
        PressCreate("Den");
        Run(3);
        EXPECT_EQ(Shows(*ava, "REWARDED") - before, c.adsShown);
        // A created room has taken the panel away, so its flag can be read just in the cases that
        // stayed in the menu.
        if (panel) {
            EXPECT_FALSE(panel->isCreatingRoom());
        }
        EXPECT_EQ(InRoom(*ava), c.created);
        EXPECT_FALSE(RewardHeld());
        if (c.toastKey) {
            EXPECT_EQ(LastToast(*ava), Text(*ava, c.toastKey));
        } else {
            EXPECT_EQ(Toasts(*ava).size(), toasts);
        }
        if (c.created) {
            // A case that created a room left the menu, and the next case needs a new panel there.
            // A refused case keeps the panel it has.
            ASSERT_TRUE(BackToMenu(*ava));
            panel = Open(*ava, CreatePanel(*ava));
        }
    }
}

TEST_F(CreateRoomPanelTest, AFailedCreationSaysWhetherTheRewardIsKept) {
    // Ads switched off grant the reward at once; the start then fails.
    In(*ava, [&] { Show::Values().Show_Ads = false; });
    room.cloud.cloud().RefuseNextStart(net::ShutdownReason::ServerInRoom);
    PressCreate("Den");
    ASSERT_TRUE(room.RunUntil([&] { return !panel->isCreatingRoom(); }, 15));
    EXPECT_FALSE(InRoom(*ava));
    // The reward granted at once is not used up by the failed start, which is why the message
    // speaks of a saved credit.
    EXPECT_TRUE(RewardHeld());
    EXPECT_EQ(LastToast(*ava), Text(*ava, "CreateRoom_Error_CreationFailedCreditSaved"));
    Run(2.5);

    // The held reward was spent elsewhere (another creation) meanwhile.
    room.cloud.cloud().RefuseNextStart(net::ShutdownReason::ServerInRoom);
    PressCreate("Den");
    ASSERT_TRUE(panel->isCreatingRoom());
    // The deletion has to fall between the press and the failure. The press has then already
    // passed the reward gate, and the failure finds no reward left to report as kept.
    Prefs().DeleteKey(CreateRoomPanelHandler::PendingRoomCreationRewardKey);
    ASSERT_TRUE(room.RunUntil([&] { return !panel->isCreatingRoom(); }, 15));
    EXPECT_EQ(LastToast(*ava), Text(*ava, "CreateRoom_Error_CreationFailedTryAgain"));
    EXPECT_EQ(Shows(*ava, "REWARDED"), 0);
}

TEST_F(CreateRoomPanelTest, APanelGoneWhileTheAdPlaysKeepsTheRewardAndCreatesNothing) {
    PressCreate("Den");
    ASSERT_EQ(Shows(*ava, "REWARDED"), 1);
    // The ad is already on show here. Its reward arrives with no panel left to use it, so it must
    // end up in the preferences for a later creation.
    In(*ava, [&] { engine::DestroyImmediate(panel->gameObject()); });
    Run(3);
    EXPECT_TRUE(RewardHeld());
    EXPECT_FALSE(InRoom(*ava));
}

TEST_F(CreateRoomPanelTest, APanelGoneWhileTheRoomStartsStillSpendsTheReward) {
    HoldReward();
    PressCreate("Den");
    ASSERT_TRUE(panel->isCreatingRoom());
    // The start is under way when the panel goes, so spending the reward cannot depend on the
    // panel surviving until the room is entered.
    In(*ava, [&] { engine::DestroyImmediate(panel->gameObject()); });
    ASSERT_TRUE(room.RunUntil([&] { return InRoom(*ava); }, 15));
    Run(0.5);
    EXPECT_FALSE(RewardHeld());
}

TEST_F(CreateRoomPanelTest, ThePlayerCountStaysBetweenTwoAndSixteen) {
    auto* increase = panel->increaseMaxPlayersButton.Get();
    auto* decrease = panel->decreaseMaxPlayersButton.Get();
    EXPECT_EQ(panel->currentRoomMaxPlayersText->text(), "2");
    EXPECT_FALSE(decrease->IsInteractable());
    EXPECT_FLOAT_EQ(panel->decreaseMaxPlayersCanvasGroup->alpha(), panel->canvaGroupAlpha);
    EXPECT_FLOAT_EQ(panel->increaseMaxPlayersCanvasGroup->alpha(), 1);
    // Called directly, past the locked button, to show that the method keeps the lower limit by
    // itself. The upper limit is tried the same way below.
    In(*ava, [&] { panel->DecreaseMaxPlayers(); });
    EXPECT_EQ(panel->currentMaxPlayers, 2);
    // Starting from 2, the first 14 presses reach 16 and the remaining 6 must change nothing.
    // Without the limit the count would end at 22.
    for (int i = 0; i < 20; ++i) Press(*ava, increase->gameObject());
    EXPECT_EQ(panel->currentMaxPlayers, 16);
    EXPECT_EQ(panel->currentRoomMaxPlayersText->text(), "16");
    EXPECT_FALSE(increase->IsInteractable());
    EXPECT_TRUE(decrease->IsInteractable());
    EXPECT_FLOAT_EQ(panel->increaseMaxPlayersCanvasGroup->alpha(), panel->canvaGroupAlpha);
    EXPECT_FLOAT_EQ(panel->decreaseMaxPlayersCanvasGroup->alpha(), 1);
    In(*ava, [&] { panel->IncreaseMaxPlayers(); });
    EXPECT_EQ(panel->currentMaxPlayers, 16);
}

TEST_F(CreateRoomPanelTest, TheSuggestedNameIsTheSavedUserName) {
    // The expected text is built from the same localized pattern with the phone's name, so the
    // test does not depend on the wording.
    EXPECT_EQ(panel->roomNameInput->text(), In(*ava, [&] { return GameText::Get("CreateRoom_DefaultRoomName", "Ava"); }));
    EXPECT_EQ(panel->roomNameInput->characterLimit(), CreateRoomPanelHandler::RoomNameCharacterLimit);
}

TEST_F(CreateRoomPanelTest, ABlankCodeIsRefusedAndAFailedJoinUnlocksTheButton) {
    PressJoin("   ");
    EXPECT_EQ(LastToast(*ava), Text(*ava, "JoinRoomCode_Error_EnterRoomCode"));
    EXPECT_FALSE(panel->isJoiningRoomByCode());
    EXPECT_EQ(Shows(*ava, "INTER"), 0);

    PressJoin("zzzzzz");
    EXPECT_TRUE(panel->isJoiningRoomByCode());
    EXPECT_FALSE(panel->joinRoomByCodeButton->interactable());
    Press(*ava, Control("JoinByCode"));  // ignored while the first runs
    EXPECT_EQ(Shows(*ava, "INTER"), 1);
    // The failed join leaves the panel in place, so its flag can be polled until the join gives
    // up.
    ASSERT_TRUE(room.RunUntil([&] { return !panel->isJoiningRoomByCode(); }, 20));
    EXPECT_TRUE(panel->joinRoomByCodeButton->interactable());
    EXPECT_EQ(LastToast(*ava), In(*ava, [&] {
                  return Flow(*ava).GetLastRoomStartFailureMessage(RoomJoinMode::Player);
              }));
    EXPECT_EQ(panel->joinInputAnimation->GetCurrentAnimatorStateInfo(0).name, "Error");
    Run(2);
    EXPECT_FALSE(In(*ava, [&] {
        // Either outcome is accepted for the loading overlay: it may be gone altogether, or exist
        // but be hidden.
        auto* overlay = Flow(*ava).loadingCanvasHandler.Get();
        return overlay && overlay->gameObject()->activeInHierarchy();
    }));
}

TEST_F(CreateRoomPanelTest, APanelGoneDuringTheInterstitialStartsNoJoin) {
    PressJoin("abc123");
    ASSERT_EQ(Shows(*ava, "INTER"), 1);
    In(*ava, [&] { engine::DestroyImmediate(panel->gameObject()); });
    Run(3);
    EXPECT_FALSE(In(*ava, [&] { return Flow(*ava).RoomStartInProgress(); }));
    EXPECT_FALSE(InRoom(*ava));
}

TEST_F(CreateRoomPanelTest, WithoutTheRoomFlowBothButtonsSayWhy) {
    In(*ava, [&] { engine::DestroyImmediate(FusionRoomFlow::Instance()->gameObject()); });
    // Both typed values would pass the text checks, so the two messages can be put down to the
    // flow that was destroyed.
    PressCreate("Den");
    EXPECT_EQ(LastToast(*ava), Text(*ava, "CreateRoom_Error_UnableToCreate"));
    PressJoin("ABC123");
    EXPECT_EQ(LastToast(*ava), Text(*ava, "JoinRoomCode_Error_UnableToJoin"));
    EXPECT_FALSE(panel->isCreatingRoom());
    EXPECT_FALSE(panel->isJoiningRoomByCode());
}

}  // namespace
}  // namespace hs
