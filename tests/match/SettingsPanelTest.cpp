/*
 * Drives the host's settings panel in a simulated room of two or more phones and checks what comes
 * out of it: the shared board, the match timers, the room's listing in the cloud, and whether a
 * match starts. Changes are made inside the host's world through OnHost, and the host's own state
 * can be read straight after. The other phones learn of a change only while the room runs, so a
 * test calls room.Run before it reads their boards. The tests of a refused start check that
 * nothing was left half done, then press start again and expect the match to begin.
 */
#include <map>
#include <string>
#include <vector>

#include "foundation/GameText.h"
#include "match/GameSettingsHandler.h"
#include "match/InteractableGameSettings.h"
#include "platform/locale/LocalizationSettings.h"
#include "platform/physics/Collider.h"
#include "platform/ui/RichText.h"
#include "rooms/FusionSessionDirectory.h"
#include "tests/match/MatchFixture.h"

namespace hs {
namespace {

class SettingsPanelTest : public MatchFixture {
protected:
    // A failed ASSERT here keeps the test body from running, so the bodies can use both panels
    // without checking for null. Both phones are waited for because some tests act on the second
    // phone's own panel.
    void SetUp() override {
        ASSERT_TRUE(Open({"Hana", "Omar"}));
        InstallServices(Host());
        ASSERT_TRUE(
            room.RunUntil([&] { return PanelOn(Host())->IsPanelReady() && PanelOn(Phone(1))->IsPanelReady(); }, 5));
    }

    GameSettingsHandler* PanelOn(engine::World& world) { return Find<GameSettingsHandler>(world); }
    GameSettingsHandler& HostPanel() { return *PanelOn(Host()); }

    // Runs the callable with the host's world as the current one and hands back its result. The
    // lambdas that return a value use EXPECT and not ASSERT, because a failing ASSERT is a plain
    // return and compiles only in a void function.
    template <class F>
    auto OnHost(F&& f) {
        return room.In(Host(), std::forward<F>(f));
    }

    // What a phone's board shows, label by label, as a reader sees it.
    std::vector<std::string> BoardOn(engine::World& world) {
        return room.In(world, [&] {
            auto* b = world.FindObjectOfType<WhiteBoardNetwork>(true);
            std::vector<std::string> out;
            // The order of this list is the index the tests use: 0 mode, 1 hunters, 2 hunter wait,
            // 3 search time, 4 map. A label added in the middle would shift the checks on
            // BoardOn(...)[n].
            for (auto* label : {b->boardGameModeNameText.Get(), b->boardNumberOfHuntersText.Get(),
                                b->boardHunterWaitTimeText.Get(), b->boardSearchTimeText.Get(), b->boardMapText.Get()})
                out.push_back(ui::RichText::Visible(label->text()));
            return out;
        });
    }

    // The code is looked up among the available locales. The fallback test wants a language
    // without texts, so it goes round this helper and passes a locale of its own making.
    void SelectLocale(engine::World& world, const char* code) {
        room.In(world, [&] {
            auto& settings = locale::LocalizationSettings::Of(world);
            settings.SetSelectedLocale(settings.GetAvailableLocales()->GetLocale(locale::LocaleIdentifier(code)));
            return 0;
        });
    }

    // The host's stand as a used one: locked, its button up, its collider off.
    InteractableGameSettings* UseStand() {
        // The pointer stays in use after this returns: tests keep it and pass it to StandUsable
        // once the room has run on.
        return OnHost([&] {
            auto* stand = Find<InteractableGameSettings>(Host());
            stand->isLocked = true;
            stand->interactionButton->SetActive(true);
            if (stand->InteractableCollider()) stand->InteractableCollider()->SetEnabled(false);
            return stand;
        });
    }
    // The reverse of UseStand in all three points: unlocked, button hidden, collider on. A stand
    // that has no collider counts as not usable.
    bool StandUsable(InteractableGameSettings* stand) {
        return OnHost([&] {
            return !stand->isLocked && !stand->interactionButton->activeSelf() && stand->InteractableCollider() &&
                   stand->InteractableCollider()->enabled();
        });
    }
    // Counts error entries in the host's log, so a test can ask for exactly one report and notice
    // a message logged twice.
    int HostErrors(const std::string& text) { return room.logs[0]->Count(LogLevel::Error, text); }
    // Reads the state from the cloud's session and not from a phone, which shows whether the
    // session write really went through. Both a missing session and a missing property give -1.
    std::int64_t ListedGameState() {
        auto session = room.cloud.cloud().FindSession(room.roomCode);
        if (!session) return -1;
        auto it = session->Properties.find(std::string(FusionSessionDirectory::GameStatePropertyKey));
        return it == session->Properties.end() ? -1 : it->second.AsInt();
    }

    float HostDuration(const char* id) {
        return OnHost([&] {
            auto* t = Find<TimerManager>(Host());
            return t->GetTimerDuration(t->GetTimerIndexById(id));
        });
    }
};

TEST_F(SettingsPanelTest, HunterButtonsStopAtTheBoundsAndSwitchTheButtonsOnlyWhenPressedThere) {
    // The two flags record that reaching a bound leaves its button usable; it is the press beyond
    // the bound that switches it off. A step back the other way makes it usable again.
    struct Case {
        const char* what;
        std::vector<char> presses;  // '+' next, '-' previous
        int count;
        bool previousUsable, nextUsable;
    };
    // The count starts at 1, so 15 presses of next reach the maximum of 16.
    const std::string up15(15, '+');
    std::vector<char> toMax(up15.begin(), up15.end());
    std::vector<char> pastMax = toMax;
    pastMax.push_back('+');
    // 16 presses of next and one of previous. The sixteenth is ignored at 16, so the step back
    // gives 15; a count that had secretly gone to 17 would give 16 here.
    std::vector<char> backFromMax = pastMax;
    backFromMax.push_back('-');
    const Case cases[] = {
        {"start", {}, 1, true, true},
        {"previous at the minimum", {'-'}, 1, false, true},
        {"then next", {'-', '+'}, 2, true, true},
        {"at 16, not yet pressed", toMax, 16, true, true},
        {"next at 16", pastMax, 16, true, false},
        {"previous after that", backFromMax, 15, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OnHost([&] {
            GameSettingsHandler& p = HostPanel();
            while (p.CurrentNumberOfHunters() > 1) p.PreviousNumberOfHunters();
            // The cases share one panel. After "previous at the minimum" the count is already 1,
            // so the loop above presses nothing and the previous button would still be off for the
            // next case.
            p.numberOfHuntersPreviousButton->SetInteractable(true);
            p.numberOfHuntersNextButton->SetInteractable(true);
            for (char press : c.presses) press == '+' ? p.NextNumberOfHunters() : p.PreviousNumberOfHunters();
            EXPECT_EQ(p.CurrentNumberOfHunters(), c.count);
            EXPECT_EQ(p.numberOfHuntersText->text(), std::to_string(c.count));
            EXPECT_EQ(p.numberOfHuntersPreviousButton->interactable(), c.previousUsable);
            EXPECT_EQ(p.numberOfHuntersNextButton->interactable(), c.nextUsable);
            // The board's value is checked without running the room, so the host's press must set
            // it within the same call.
            EXPECT_EQ(Find<WhiteBoardNetwork>(Host())->BoardNumberOfHunters(), c.count);
            return 0;
        });
    }
}

// There are two modes, so stepping back from 0 lands on 1 and stepping on from 1 lands on 0.
TEST_F(SettingsPanelTest, ModeWrapsBothWaysAndSetsTheRoomsGameplayMode) {
    OnHost([&] {
        GameSettingsHandler& p = HostPanel();
        auto* board = Find<WhiteBoardNetwork>(Host());
        p.PreviousGameMode();  // 0 -> last
        EXPECT_EQ(p.CurrentGameModeIndex(), 1);
        EXPECT_EQ(board->BoardGameplayMode(), GameplayMode::Infection);
        p.NextGameMode();  // last -> 0
        EXPECT_EQ(p.CurrentGameModeIndex(), 0);
        EXPECT_EQ(board->BoardGameplayMode(), GameplayMode::Basic);
        // Leaves the room on Infection, which differs from the mode it started with, so the text
        // read on the phone below proves that the change arrived.
        p.NextGameMode();
        return 0;
    });
    room.Run(0.3);
    EXPECT_EQ(BoardOn(Phone(1))[0], "Infection");
}

TEST_F(SettingsPanelTest, SliderMinutesBecomeTimerSecondsOnTheHostOnly) {
    OnHost([&] {
        HostPanel().hunterWaitTimeSlider->SetValue(3);
        HostPanel().searchTimeSlider->SetValue(7);
        return 0;
    });
    // Sliders count minutes and timers seconds: 3 * 60 = 180 and 7 * 60 = 420.
    EXPECT_FLOAT_EQ(HostDuration(MatchPhaseChain::HuntersAreComming), 180);
    EXPECT_FLOAT_EQ(HostDuration(MatchPhaseChain::GameplaySearch), 420);
    // A client's own (hidden) panel only changes its texts.
    room.In(Phone(1), [&] {
        GameSettingsHandler& p = *PanelOn(Phone(1));
        p.searchTimeSlider->SetValue(9);
        EXPECT_EQ(p.searchTimeText->text(), "Search time: 9 min");
        return 0;
    });
    room.Run(0.3);
    // The client's 9 minutes would be 540 s. The host's timer and the shared board must still hold
    // the 7 minutes set by the host.
    EXPECT_FLOAT_EQ(HostDuration(MatchPhaseChain::GameplaySearch), 420);
    EXPECT_EQ(BoardOn(Phone(1))[2], "Hunter wait: 3 min");
    EXPECT_EQ(BoardOn(Phone(1))[3], "Search time: 7 min");
}

TEST_F(SettingsPanelTest, OnlyPlayableMapsCanBeChosenAndTheRandomEntryDrawsUniformly) {
    OnHost([&] {
        GameSettingsHandler& p = HostPanel();
        MapsManager* maps = MapsManager::Instance();
        // The list holds the maps followed by the random entry, so n - 1 is the position of the
        // random entry while its MapIndex is -1.
        const int n = static_cast<int>(p.gameMapsSettings.size());
        EXPECT_EQ(p.gameMapsSettings.back().MapIndex, -1);
        // The second map's template goes missing.
        maps->mapPrefabs[1] = {};
        // Called after the template is taken away, so that the select buttons are brought up to
        // date before they are checked. The random entry stays usable because other maps can still
        // be drawn.
        p.ResetForLobby();
        EXPECT_FALSE(p.gameMapsSettings[1].SelectButton->interactable());
        EXPECT_TRUE(p.gameMapsSettings[static_cast<std::size_t>(n - 1)].SelectButton->interactable());
        p.SetMap(0);
        // Choosing the entry without a template is ignored, and the earlier choice of 0 stands.
        p.SetMap(1);
        EXPECT_EQ(p.CurrentSelectedMapIndex(), 0);
        p.SetMap(n - 1);
        EXPECT_EQ(Find<WhiteBoardNetwork>(Host())->BoardMap(), "Random");
        // A fixed seed makes the 3000 draws the same on each run, so the tolerance below cannot
        // fail now and then by chance.
        Host().random().InitState(7);
        std::map<int, int> drawn;
        for (int i = 0; i < 3000; ++i) ++drawn[p.TryGetSelectedPlayableMapIndex()];
        // count() is used because drawn[1] would insert the key it is asking about.
        EXPECT_EQ(drawn.count(1), 0u);
        EXPECT_EQ(drawn.count(-1), 0u);
        // Two playable maps share 3000 draws, 1500 each. The standard deviation is about 27, so
        // 150 leaves wide room for an even draw and still catches a lopsided one.
        for (int map : {0, 2}) EXPECT_NEAR(drawn[map], 1500, 150) << map;
        // Drawing a map must not replace the choice itself: the board goes on saying Random.
        EXPECT_EQ(Find<WhiteBoardNetwork>(Host())->BoardMap(), "Random");

        // With no template left nothing is playable and the start is refused.
        for (auto& prefab : maps->mapPrefabs) prefab = {};
        p.ResetForLobby();
        EXPECT_FALSE(p.IsMapEntryPlayable(n - 1));
        p.ConfirmSelectedMapAndStartGame();
        EXPECT_EQ(Find<GameplayManager>(Host())->CurrentGameState(), GameState::Lobby);
        return 0;
    });
    bool refused = false;
    for (const LogEntry& e : room.logs[0]->Entries()) refused |= e.message == "No playable map is selected.";
    EXPECT_TRUE(refused);
}

TEST_F(SettingsPanelTest, StartLocksTheRoomOnceAndIsRefusedOutsideTheLobby) {
    OnHost([&] {
        HostPanel().SetMap(2);
        HostPanel().hunterWaitTimeSlider->SetValue(2);
        HostPanel().ToggleSettingsPanel();
        EXPECT_TRUE(HostPanel().IsPanelOpen());
        HostPanel().ConfirmSelectedMapAndStartGame();
        return 0;
    });
    // Read without running the room first: on the host the start takes effect within the call.
    EXPECT_EQ(StateOn(Host()), GameState::GameInProgress);
    EXPECT_EQ(OnHost([&] { return MapsManager::Instance()->ConfirmedMapIndex(); }), 2);
    EXPECT_FLOAT_EQ(HostDuration(MatchPhaseChain::HuntersAreComming), 120);
    room.Run(1);
    // Taken after the match timer has run for a while. If the second press started it again, the
    // remaining time would jump back above this value.
    const float left = OnHost([&] { return Find<TimerManager>(Host())->RemainingSeconds(); });
    OnHost([&] {
        EXPECT_FALSE(HostPanel().IsPanelOpen());  // closed once the match runs
        HostPanel().ToggleSettingsPanel();
        EXPECT_FALSE(HostPanel().IsPanelOpen());
        HostPanel().SetMap(0);
        HostPanel().ConfirmSelectedMapAndStartGame();  // a second press
        // The panel was pointed at map 0 before the second press, so a start that went through
        // twice would show up here as 0.
        EXPECT_EQ(MapsManager::Instance()->ConfirmedMapIndex(), 2);
        EXPECT_LE(Find<TimerManager>(Host())->RemainingSeconds(),
                  left);  // not restarted
        return 0;
    });
}

TEST_F(SettingsPanelTest, WithoutTheAdsControllerTheStartIsRefusedAndTheStandUsableAgain) {
    OnHost([&] {
        engine::Destroy(AdsController::Instance()->gameObject());
        return 0;
    });
    // Gives the destroyed controller time to go before the start is pressed.
    room.Run(0.1);
    InteractableGameSettings* stand = UseStand();
    OnHost([&] {
        HostPanel().ConfirmSelectedMapAndStartGame();
        return 0;
    });
    EXPECT_EQ(HostErrors("AdsController is missing."), 1);
    EXPECT_EQ(StateOn(Host()), GameState::Lobby);
    EXPECT_EQ(OnHost([&] { return MapsManager::Instance()->HasConfirmedMap(); }), false);
    EXPECT_FALSE(StandUsable(stand)) << "given back on the next frame";
    room.Run(0.05);
    EXPECT_TRUE(StandUsable(stand));

    // The same call as in SetUp brings the controller back. The second press then succeeds, which
    // shows that the refusal left nothing behind that blocks a later start.
    InstallServices(Host());
    OnHost([&] {
        HostPanel().ConfirmSelectedMapAndStartGame();
        return 0;
    });
    EXPECT_EQ(StateOn(Host()), GameState::GameInProgress);
}

// The lock writes the session first: refused, it must not have closed the
// reconnects or dropped the place of a player who is away.
TEST_F(SettingsPanelTest, AFailedSessionWriteAtTheStartLeavesTheRoomAsItWas) {
    ASSERT_TRUE(room.JoinLate("Cai"));
    const net::PlayerRef cai = RefOf("Cai");
    OnHost([&] {
        room.Flow(Host()).Runner()->Disconnect(cai);
        return 0;
    });
    // Waits until the host treats Cai as away with a place kept, and not merely as disconnected.
    // Without that state the slot checks below would prove nothing.
    ASSERT_TRUE(room.RunUntil([&] { return OnHost([&] { return HostCopy("Cai") && HostCopy("Cai")->IsDisconnectedForReconnect(); }); }, 5));
    auto slots = [&] { return OnHost([&] { return room.Flow(Host()).Players()->CountSlots(RoomJoinMode::Player); }); };
    auto closed = [&] { return OnHost([&] { return room.Flow(Host()).Players()->ArePlayerReconnectsClosedForMatch(); }); };
    // Hana, Omar and the place kept for Cai. It stays 3 after the refused start and drops to 2
    // once the room is locked.
    ASSERT_EQ(slots(), 3);
    InteractableGameSettings* stand = UseStand();

    OnHost([&] {
        // Refuses one write, so the second press below meets a cloud that answers again.
        room.Flow(Host()).Runner()->RefuseNextSessionWrites(1);
        HostPanel().ConfirmSelectedMapAndStartGame();
        return 0;
    });
    room.Run(0.3);
    EXPECT_EQ(HostErrors("GameplayManager could not lock the room before starting the game."), 1);
    // Both phones are checked after the room has run, since a state sent out before the failed
    // write would by now have reached the second one.
    for (engine::World* phone : {&Host(), &Phone(1)}) EXPECT_EQ(StateOn(*phone), GameState::Lobby) << phone->name();
    EXPECT_EQ(room.Flow(Host()).CurrentRoomGameState(), GameState::Lobby);
    EXPECT_EQ(ListedGameState(), static_cast<std::int64_t>(GameState::Lobby));
    EXPECT_FALSE(closed());
    EXPECT_EQ(slots(), 3);
    EXPECT_NE(HostCopy("Cai"), nullptr);
    EXPECT_FALSE(OnHost([&] { return MapsManager::Instance()->HasConfirmedMap(); }));
    EXPECT_TRUE(StandUsable(stand));

    // Pressed again with the cloud answering, the room locks and the away
    // player's place goes.
    OnHost([&] {
        HostPanel().ConfirmSelectedMapAndStartGame();
        return 0;
    });
    room.Run(0.3);
    EXPECT_EQ(StateOn(Phone(1)), GameState::GameInProgress);
    EXPECT_EQ(ListedGameState(), static_cast<std::int64_t>(GameState::GameInProgress));
    EXPECT_TRUE(closed());
    EXPECT_EQ(slots(), 2);
}

TEST_F(SettingsPanelTest, ALateJoinerReadsTheBoardInItsOwnLanguage) {
    OnHost([&] {
        // All three choices are made before Lina's phone exists, so its board has to be built from
        // the room's current state and not from changes seen as they happen.
        HostPanel().NextGameMode();
        HostPanel().NextNumberOfHunters();
        HostPanel().SetMap(0);
        return 0;
    });
    room.Run(0.3);
    engine::World& late = room.AddPhone("Lina");
    ASSERT_TRUE(room.SignIn(late));
    SelectLocale(late, "ar");
    const std::string code = room.In(Host(), [&] { return *room.Flow(Host()).CurrentRoomCode(); });
    ASSERT_TRUE(room.JoinByCode(late, code));
    ASSERT_TRUE(room.RunUntil([&] { return room.AllSeeEveryone(); }, 15));
    room.Run(0.5);
    const std::vector<std::string> host = BoardOn(Host());
    // One press took the hunters from 1 to 2. The two times were not touched and show their
    // starting values.
    EXPECT_EQ(host, (std::vector<std::string>{"Infection", "Hunters: 2", "Hunter wait: 1 min", "Search time: 2 min",
                                              "Map: Burger Joint"}));
    const std::vector<std::string> arabic = BoardOn(late);
    // Built inside the late phone's world, so the expected text is looked up in that phone's
    // language and not in the host's.
    const std::string shownMap =
        room.In(late, [&] { return GameText::Get("WhiteBoard_Map", GameText::MapNameRaw("Burger Joint")); });
    EXPECT_EQ(arabic[4], shownMap);
    EXPECT_NE(arabic[4], host[4]);
    EXPECT_NE(arabic[1].find('2'), std::string::npos);
}

// The board renders every frame but writes a text only when its value
// changed, or when the language did.
TEST_F(SettingsPanelTest, TheBoardRewritesATextOnlyWhenItsValueOrTheLanguageChanges) {
    // Writes over the labels behind the board's back. A label that still says "scribble" later was
    // not rewritten, and one that does not was.
    auto scribble = [&] {
        room.In(Phone(1), [&] {
            auto* b = Phone(1).FindObjectOfType<WhiteBoardNetwork>(true);
            for (auto* label : {b->boardGameModeNameText.Get(), b->boardNumberOfHuntersText.Get(), b->boardMapText.Get()})
                label->SetText("scribble");
            return 0;
        });
    };
    // Picks out the three labels that scribble overwrites; the two time labels keep their real
    // texts and are left out.
    auto shown = [&] {
        std::vector<std::string> all = BoardOn(Phone(1));
        return std::vector<std::string>{all[0], all[1], all[4]};
    };
    scribble();
    room.Run(0.2);
    EXPECT_EQ(shown(), (std::vector<std::string>{"scribble", "scribble", "scribble"}));
    OnHost([&] {
        HostPanel().NextNumberOfHunters();
        return 0;
    });
    room.Run(0.3);
    // One changed value rewrites its own label and leaves the two neighbours alone.
    EXPECT_EQ(shown(), (std::vector<std::string>{"scribble", "Hunters: 2", "scribble"}));
    SelectLocale(Phone(1), "ar");
    room.Run(0.1);
    for (const std::string& text : shown()) EXPECT_NE(text, "scribble");
}

// The board keeps what it wrote until the state or the texts change: a
// text table added late and another fallback language both show at once.
TEST_F(SettingsPanelTest, TheBoardFollowsTextsAddedLateAndAnotherFallbackLanguage) {
    // Lets the board write its first texts, so that what follows tests a later change and not the
    // first drawing.
    room.Run(0.2);
    auto settings = [&]() -> locale::LocalizationSettings& { return locale::LocalizationSettings::Of(Phone(1)); };
    room.In(Phone(1), [&] {
        // Works on a copy of the whole table, so the other entries are still there when it is
        // added back with one text changed.
        locale::StringTable texts = *settings().GetTable(GameText::RuntimeTextTable);
        texts.AddEntry("en", "GameMode_Basic_Name", "Plain hide and seek");
        settings().AddTable(std::move(texts));
        return 0;
    });
    room.Run(0.1);
    EXPECT_EQ(BoardOn(Phone(1))[0], "Plain hide and seek");
    // A language without texts of its own shows the fallback's.
    room.In(Phone(1), [&] {
        settings().SetSelectedLocale(locale::MakeLocale("xx"));
        return 0;
    });
    room.Run(0.1);
    EXPECT_EQ(BoardOn(Phone(1))[0], "Plain hide and seek");
    // Sets the field directly while the selected language stays "xx", so the board has to notice
    // the new fallback without a change of language.
    settings().fallbackLocaleCode = "ar";
    room.Run(0.1);
    // The expected text comes from the table itself. The ASSERT stops the test before a missing
    // entry is dereferenced.
    const std::string* arabic = settings().GetTable(GameText::RuntimeTextTable)->GetEntry("ar", "GameMode_Basic_Name");
    ASSERT_NE(arabic, nullptr);
    EXPECT_EQ(BoardOn(Phone(1))[0], *arabic);
}

TEST_F(SettingsPanelTest, TheStandShowsItsButtonOnlyToTheHost) {
    for (engine::World* phone : room.phones)
        room.In(*phone, [&] {
            auto* stand = phone->FindObjectOfType<InteractableGameSettings>(true);
            // Looking at the stand is what brings up its button, and that must happen on the
            // host's phone alone.
            stand->OnLookEnter(nullptr);
            EXPECT_EQ(stand->interactionButton->activeSelf(), phone == &Host());
            stand->isLocked = true;
            EXPECT_FALSE(stand->CanInteract(nullptr));
            // The reset has to undo both the lock and the shown button, and it does so on a
            // client's phone as well as on the host's.
            stand->ResetForLobby();
            EXPECT_TRUE(stand->CanInteract(nullptr));
            EXPECT_FALSE(stand->interactionButton->activeSelf());
            return 0;
        });
}

}  // namespace
}  // namespace hs
