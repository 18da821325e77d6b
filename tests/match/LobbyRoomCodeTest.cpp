/*
 * Checks what the lobby does with a room's code and what each phone is asked once a match is over.
 * The fixture opens a private room and keeps the host's code, against which the text, clipboard
 * and toast of the phones are compared; a room opened as public must show and copy nothing. The
 * last test needs no room: it builds small panels by hand to check which label RoomGuardHandler
 * takes as its question.
 */
#include <string>
#include <vector>

#include "foundation/ToastMessage.h"
#include "match/LobbyManager.h"
#include "match/RoomGuardHandler.h"
#include "platform/mobile/ClipboardServiceHeadless.h"
#include "tests/match/MatchFixture.h"

namespace hs {
namespace {

class LobbyRoomCodeTest : public MatchFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(Open({"Ava", "Ben"}));
        room.Run(0.2);
        code = room.In(Host(), [&] { return *room.Flow(Host()).CurrentRoomCode(); });
    }
    std::string code;
    // Set inside the phone's world and read outside it, so it is kept as a pointer.
    mobile::ClipboardServiceHeadless* phone1Clipboard = nullptr;
};

TEST_F(LobbyRoomCodeTest, APrivateRoomShowsItsCodeOnEveryPhoneAndCopiesIt) {
    for (engine::World* phone : room.phones) {
        room.In(*phone, [&] {
            auto* lobby = phone->FindObjectOfType<LobbyManager>(true);
            EXPECT_TRUE(lobby->roomIdPanel->activeSelf());
            EXPECT_EQ(lobby->roomIdText->text(), "Room code: " + code);
            return 0;
        });
    }
    room.In(Phone(1), [&] {
        phone1Clipboard = &mobile::ClipboardServiceHeadless::Of(Phone(1));
        Phone(1).FindObjectOfType<LobbyManager>(true)->CopyRoomIdToClipboard();
        return 0;
    });
    // Comparing the whole list of writes also proves that the code was copied only once.
    EXPECT_EQ(phone1Clipboard->writes(), std::vector<std::string>{code});
    room.Run(0.1);
    EXPECT_EQ(ToastsWith(Phone(1), "Room code " + code + " copied to the clipboard."), 1);
}

TEST(PublicRoomCodeTest, APublicRoomNeverShowsACodeBeforeOrAfterAMatch) {
    testing::GameRoomOnSim room;
    // Has to be set before OpenRoom, which creates the room. The fixture is not used here because
    // its SetUp opens a room that has a code.
    room.publicRoom = true;
    ASSERT_TRUE(room.OpenRoom({"Ava", "Ben"}));
    room.Run(0.2);
    for (engine::World* phone : room.phones) {
        room.In(*phone, [&] {
            auto* lobby = phone->FindObjectOfType<LobbyManager>(true);
            // As at the lobby reset after a match.
            phone->FindObjectOfType<GameplayManager>(true)->OnReturnToLobby.Invoke();
            EXPECT_FALSE(lobby->roomIdPanel->activeSelf()) << phone->name();
            EXPECT_EQ(lobby->roomIdText->text(), "") << phone->name();
            lobby->CopyRoomIdToClipboard();
            EXPECT_TRUE(mobile::ClipboardServiceHeadless::Of(*phone).writes().empty()) << phone->name();
            return 0;
        });
    }
}

TEST_F(LobbyRoomCodeTest, CopyingBeforeTheCodeIsKnownDoesNothing) {
    room.In(Phone(1), [&] {
        auto& clipboard = mobile::ClipboardServiceHeadless::Of(Phone(1));
        // No time passes between adding this component and the call, so it has not learnt the
        // room's code although the room has one.
        auto* fresh = Phone(1).CreateGameObject("Another")->AddComponent<LobbyManager>();
        fresh->CopyRoomIdToClipboard();
        EXPECT_TRUE(clipboard.writes().empty());
        return 0;
    });
}

TEST_F(LobbyRoomCodeTest, EveryPlayerIsAskedToStayAfterTheMatchAndTheCodeIsShownAgain) {
    for (engine::World* phone : room.phones)
        room.In(*phone, [&] {
            auto* guard = phone->FindObjectOfType<RoomGuardHandler>(true);
            EXPECT_FALSE(guard->roomGuardUI->activeSelf());  // hidden until a match ends
            return 0;
        });
    ASSERT_TRUE(StartMatch(1, 10, 10));
    room.Run(0.5);
    // The reset is asked of the host's manager; the prompts checked below then have to appear on
    // the other phones too.
    ASSERT_TRUE(room.In(Host(), [&] { return Find<GameplayManager>(Host())->TryResetRoomToLobby(); }));
    room.Run(0.5);
    for (engine::World* phone : room.phones)
        room.In(*phone, [&] {
            auto* guard = phone->FindObjectOfType<RoomGuardHandler>(true);
            EXPECT_TRUE(guard->roomGuardUI->activeSelf()) << phone->name();
            EXPECT_EQ(guard->ResolvePromptText()->text(), "Continue Playing?");
            guard->KeepPlaying();
            EXPECT_FALSE(guard->roomGuardUI->activeSelf());
            EXPECT_EQ(phone->FindObjectOfType<LobbyManager>(true)->roomIdText->text(), "Room code: " + code);
            return 0;
        });
}

TEST(RoomGuardPromptTest, TheQuestionIsTheFirstTextThatIsNotAnAnswer) {
    engine::testing::Sim sim;
    engine::World& world = sim.AddWorld("phone");
    engine::WorldScope scope(world);
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        // In the second row both texts are answers, since case and outer spaces are ignored, so
        // the first label is used for want of a better one.
        int chosen;  // index into texts, -1 none
        bool kept;
    };
    const Case cases[] = {
        {"a question among the answers", {"Yes", "No", "Stay?"}, 2, true},
        {"answers only: the first, this time", {" yes ", "NO"}, 0, false},
        {"blank ones are skipped", {"  ", "Stay?"}, 1, true},
        {"no texts", {}, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::GameObject* owner = world.CreateGameObject("Guard");
        // The owner stays inactive until roomGuardUI is set, because an active object would start
        // the component as soon as it is added. Activating it afterwards runs the start-up that
        // hides the panel.
        owner->SetActive(false);
        engine::GameObject* ui = world.CreateGameObject("UI", owner->transform());
        std::vector<ui::Label*> labels;
        for (const std::string& t : c.texts) {
            auto* label = world.CreateGameObject("Text", ui->transform())->AddComponent<ui::Label>();
            label->SetText(t);
            labels.push_back(label);
        }
        auto* guard = owner->AddComponent<RoomGuardHandler>();
        guard->roomGuardUI = ui;
        owner->SetActive(true);
        EXPECT_FALSE(ui->activeSelf());
        ui::Label* chosen = guard->ResolvePromptText();
        EXPECT_EQ(chosen, c.chosen < 0 ? nullptr : labels[static_cast<std::size_t>(c.chosen)]);
        // A real question is stored in promptText, but a fallback answer is not, so a later call
        // can search again.
        EXPECT_EQ(guard->promptText.Get() != nullptr, c.kept);
        guard->postGamePromptText = "";
        guard->ShowPostGameStayPrompt();  // a blank question keeps the scene's own
        if (chosen) {
            EXPECT_EQ(chosen->text(), c.texts[static_cast<std::size_t>(c.chosen)]);
        }
        guard->postGamePromptText = "Continue Playing?";
        guard->ShowPostGameStayPrompt();
        if (chosen) {
            EXPECT_EQ(chosen->text(), "Continue Playing?");
        }
        // The panel opens even when no label was found, as in the row without texts.
        EXPECT_TRUE(ui->activeSelf());
    }
}

}  // namespace
}  // namespace hs
