/*
 * Checks the toasts and music that the host's GameplayManager sends to phones by role, and the
 * rules that trim, cut or refuse their text. The rule tests call static functions and need no
 * room. The others give four phones fixed roles, send from the host, run the room and then read
 * what each phone shows or plays. Set-up ends with a Run so that the roles have settled before
 * anything is sent.
 */
#include <string>
#include <vector>

#include "foundation/AudioManager.h"
#include "foundation/GameText.h"
#include "foundation/ToastMessage.h"
#include "platform/locale/LocalizationSettings.h"
#include "platform/ui/RichText.h"
#include "tests/match/MatchFixture.h"

namespace hs {
namespace {

// Spaces are trimmed before the length is checked, so 32 key characters with three spaces around
// them pass. An overlong message or name is cut, but an overlong key is refused, since a shortened
// key would no longer match its entry. A blank name becomes "Player" instead of nullopt. In the
// last case 20 spaces go, leaving 44 characters that are cut to 32: four Arabic letters and 28 x.
TEST(RoleMessageRulesTest, ContentIsTrimmedCutOrRefused) {
    EXPECT_EQ(GameplayManager::NormalizeMessage(std::string(70, 'm')), std::string(64, 'm'));
    EXPECT_EQ(GameplayManager::NormalizeMessage("  hi  "), "hi");
    EXPECT_EQ(GameplayManager::NormalizeMessage(" \t "), std::nullopt);
    EXPECT_EQ(GameplayManager::NormalizeKey(std::string(32, 'k')), std::string(32, 'k'));
    EXPECT_EQ(GameplayManager::NormalizeKey(std::string(33, 'k')), std::nullopt);
    EXPECT_EQ(GameplayManager::NormalizeKey("  " + std::string(32, 'k') + " "), std::string(32, 'k'));
    EXPECT_EQ(GameplayManager::NormalizeKey(""), std::nullopt);
    EXPECT_EQ(GameplayManager::NormalizeToastName("   "), "Player");
    EXPECT_EQ(GameplayManager::NormalizeToastName(std::string(40, 'n')), std::string(32, 'n'));
    // Characters, not bytes: an Arabic name is cut between letters.
    EXPECT_EQ(Text::Length(GameplayManager::NormalizeToastName(std::string(20, ' ') + "نورا" + std::string(40, 'x'))),
              32u);
}

// Four phones: Ava hosts; Ben is the hunter, Cai watches, Ava and Dee hide.
class RoleMessagesTest : public MatchFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(Open({"Ava", "Ben", "Cai", "Dee"}));
        room.In(Host(), [&] {
            // A failed ASSERT leaves only this lambda, so the Run below still happens; gtest then
            // skips the test body because SetUp recorded a fatal failure.
            ASSERT_TRUE(HostCopy("Ben")->TrySetPlayerEnsemble(PlayerEnsemble::Hunter));
            ASSERT_TRUE(HostCopy("Cai")->TrySetSpectator());
        });
        room.Run(0.3);
    }

    GameplayManager& HostGameplay() { return *Find<GameplayManager>(Host()); }

    // What each phone's toasts read, as its player sees them.
    std::vector<std::string> ToastsOn(engine::World& world) {
        return room.In(world, [&] {
            std::vector<std::string> out;
            // Visible gives the text as displayed, so markup added around a name does not disturb
            // the comparison. ToastsWith in the fixture compares the raw text instead.
            for (ToastMessage* toast : world.FindObjectsOfType<ToastMessage>())
                if (toast->_messageText) out.push_back(ui::RichText::Visible(toast->_messageText->text()));
            return out;
        });
    }
    int Count(engine::World& world, const std::string& text) {
        int n = 0;
        for (const std::string& t : ToastsOn(world)) n += t == text ? 1 : 0;
        return n;
    }
};

TEST_F(RoleMessagesTest, ARoleMessageReachesExactlyTheAlivePlayersOfThatRole) {
    room.In(Host(), [&] {
        HostGameplay().ShowMessageToRole(PlayerEnsemble::Hider, "  Stay still  ");
        HostGameplay().ShowMessageToHunters("Go find them");
        HostGameplay().ShowMessageToRole(PlayerEnsemble::Hider, "   ");  // refused
        return 0;
    });
    room.Run(0.3);
    struct Expect {
        std::size_t phone;
        int hiders, hunters;
    };
    // Each row gives the phone, then the expected count of the hiders' and the hunters' message.
    // Cai gets neither: as a spectator, that phone is passed over even though its role was not
    // changed.
    for (const Expect& e : {Expect{0, 1, 0}, Expect{1, 0, 1}, Expect{2, 0, 0}, Expect{3, 1, 0}}) {
        SCOPED_TRACE(Phone(e.phone).name());
        EXPECT_EQ(Count(Phone(e.phone), "Stay still"), e.hiders);
        EXPECT_EQ(Count(Phone(e.phone), "Go find them"), e.hunters);
    }
}

TEST_F(RoleMessagesTest, AKeyIsReadInEachRecipientsLanguage) {
    // Only Dee's phone switches language; the host keeps its own.
    room.In(Phone(3), [&] {
        auto& settings = locale::LocalizationSettings::Of(Phone(3));
        settings.SetSelectedLocale(settings.GetAvailableLocales()->GetLocale(locale::LocaleIdentifier("ar")));
        return 0;
    });
    room.In(Host(), [&] {
        // The host sends the key, and each phone looks up the text in its own language.
        HostGameplay().ShowLocalizedMessageToAll("Gameplay_HuntersComing");
        return 0;
    });
    room.Run(0.3);
    const std::string english = room.In(Host(), [] { return GameText::Get("Gameplay_HuntersComing"); });
    const std::string arabic = room.In(Phone(3), [] { return GameText::Get("Gameplay_HuntersComing"); });
    // If both languages gave the same text, the counts below could not tell them apart.
    ASSERT_NE(english, arabic);
    EXPECT_EQ(Count(Host(), english), 1);
    EXPECT_EQ(Count(Phone(1), english), 1);
    EXPECT_EQ(Count(Phone(3), arabic), 1);
    // Even a message to all skips the spectator.
    EXPECT_EQ(Count(Phone(2), english), 0);
}

TEST_F(RoleMessagesTest, ANameHoldingMarkupShowsAsWrittenInEveryToast) {
    // The color tag is left open, and the other name below tries to close a noparse block. If
    // either were read as markup, the visible text would lose characters and no longer match.
    const std::string name = "<color=red><b>Ben</b>";
    room.In(Host(), [&] {
        HostGameplay().ShowPlayerFoundToastToAll(name, "</noparse><i>Dee");
        // An empty finder name falls back to "Player", which gives the fallback text below.
        HostGameplay().ShowPlayerFoundToastToAll("", "Dee");
        // The name has 21 characters, so it fits the 32 of the network string without being cut.
        HostGameplay().RPC_PlayerJoinedRoom(net::NetworkString<32>(name));
        return 0;
    });
    room.Run(0.3);
    // The texts as plain strings: what a reader must see.
    const std::string found = name + " found </noparse><i>Dee!";
    const std::string fallback = "Player found Dee!";
    const std::string joined = name + " joined the room.";
    for (std::size_t i : {0u, 1u, 3u}) {
        SCOPED_TRACE(Phone(i).name());
        EXPECT_EQ(Count(Phone(i), found), 1);
        EXPECT_EQ(Count(Phone(i), fallback), 1);
        EXPECT_EQ(Count(Phone(i), joined), 1);
    }
    EXPECT_EQ(Count(Phone(2), found), 0);
}

TEST_F(RoleMessagesTest, MusicAndSoundsPlayOnlyForTheirRole) {
    room.In(Host(), [&] {
        // The last argument starts the track when true and stops it when false.
        HostGameplay().PlayMusicToRole(PlayerEnsemble::Hider, AudioManager::Musics::HideMusic, true);
        HostGameplay().PlayWinMusic(PlayerEnsemble::Hunter);
        return 0;
    });
    room.Run(0.3);
    auto playing = [&](engine::World& world, const char* id) {
        return room.In(world, [&] {
            // A missing source counts as not playing, so a phone that did not start the track
            // passes the EXPECT_FALSE checks.
            media::AudioSource* source = AudioManager::Instance()->SourceOf(id);
            return source && source->isPlaying();
        });
    };
    EXPECT_TRUE(playing(Host(), "HideMusic"));
    EXPECT_TRUE(playing(Phone(3), "HideMusic"));
    EXPECT_FALSE(playing(Phone(1), "HideMusic"));
    EXPECT_TRUE(playing(Phone(1), "WinMusic"));
    EXPECT_FALSE(playing(Phone(2), "HideMusic"));
    EXPECT_FALSE(playing(Phone(2), "WinMusic"));
    room.In(Host(), [&] {
        HostGameplay().PlayMusicToRole(PlayerEnsemble::Hider, AudioManager::Musics::WinMusic,
                                       false);  // not this track
        return 0;
    });
    room.Run(0.3);
    // The stop named WinMusic while Dee's phone plays HideMusic, so a stop must leave other tracks
    // running.
    EXPECT_TRUE(playing(Phone(3), "HideMusic"));
}

TEST_F(RoleMessagesTest, AClientSendsNothing) {
    room.In(Phone(1), [&] {
        Find<GameplayManager>(Phone(1))->ShowMessageToAll("from a client");
        Find<GameplayManager>(Phone(1))->ShowPlayerFoundToastToAll("Ben", "Ava");
        return 0;
    });
    room.Run(0.3);
    // The loop includes the calling phone, so the client must not show the toast locally either.
    for (engine::World* phone : room.phones) {
        EXPECT_EQ(Count(*phone, "from a client"), 0) << phone->name();
        EXPECT_EQ(Count(*phone, "Ben found Ava!"), 0) << phone->name();
    }
}

}  // namespace
}  // namespace hs
