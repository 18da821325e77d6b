/*
 * Checks AudioManager through the audio sources it builds, and ends with the small testsound
 * component. At creation the manager makes one child source per sound, keyed by id in
 * audioSources, and reads its two switches from GameSettingsStore, so a test must store settings
 * or edit sounds before that point. One switch covers interface and game sounds, the other covers
 * music. The tests read the simulated sources to see what was played, at which volume and for how
 * long.
 */
#include "foundation/AudioManager.h"

#include <string>
#include <vector>

#include "foundation/GameSettingsStore.h"
#include "foundation/testsound.h"
#include "platform/core/Log.h"
#include "tests/foundation/AudioTestManager.h"
#include "tests/foundation/FoundationTestWorld.h"

namespace hs::test {
namespace {

using UISounds = AudioManager::UISounds;
using Musics = AudioManager::Musics;

class AudioManagerTest : public FoundationTest {
protected:
    // The edit callback changes the sound definitions before the sources are built from them,
    // which lets a test plant a faulty entry.
    AudioManager* MakeManager(const std::function<void(AudioManager&)>& edit = {}) {
        return MakeTestAudioManager(world, edit);
    }

    // Uses at, so an id without a source throws and does not add an empty entry to the map.
    static media::AudioSource& Source(AudioManager& manager, const std::string& id) {
        return *manager.audioSources.at(id);
    }
    // Counts every one-shot the source has played so far, including finished ones;
    // activeOneShotCount gives those still sounding.
    static int OneShots(AudioManager& manager, const std::string& id) {
        return static_cast<int>(Source(manager, id).oneShotsPlayed().size());
    }
    // Returns ids in a fixed order, so results can be compared as whole vectors; two entries would
    // mean that tracks overlap.
    static std::vector<std::string> PlayingMusic(AudioManager& manager) {
        std::vector<std::string> out;
        for (const char* id : {"hideMusic", "winMusic", "loseMusic"})
            if (Source(manager, id).isPlaying()) out.push_back(id);
        return out;
    }
};

TEST_F(AudioManagerTest, CreationBuildsFifteenSourcesInOrderNamedAfterTheClips) {
    AudioManager* manager = MakeManager();
    engine::Transform* t = manager->transform();
    // The children follow this order and carry the clip's name, such as "shoot.wav", while the map
    // uses the bare id "shoot".
    const std::vector<std::string> order = {"simpleClick", "close", "shoot", "isCaught", "footstep",
                                            "paint", "failure", "success", "huntersAreComing", "timesUp",
                                            "tick", "tack", "hideMusic", "winMusic", "loseMusic"};
    ASSERT_EQ(t->childCount(), 15);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(t->GetChild(i)->gameObject()->name(), order[i] + ".wav");
    media::AudioSource& click = Source(*manager, "simpleClick");
    EXPECT_FALSE(click.playOnAwake());
    EXPECT_FALSE(click.isPlaying());
    EXPECT_FLOAT_EQ(click.pitch(), 1);  // 0 is taken as 1
    EXPECT_FLOAT_EQ(click.volume(), 0.5f);
    EXPECT_TRUE(Source(*manager, "hideMusic").loop());
    EXPECT_TRUE(manager->isActive);
    EXPECT_TRUE(manager->isMusicActive);
}

TEST_F(AudioManagerTest, TheSwitchesAreReadFromTheSettingsAtCreation) {
    // Both settings have to be stored before MakeManager, because the manager reads them while it
    // is created.
    GameSettingsStore::SetSoundsEnabled(false);
    GameSettingsStore::SetMusicEnabled(false);
    AudioManager* manager = MakeManager();
    EXPECT_FALSE(manager->isActive);
    EXPECT_FALSE(manager->isMusicActive);
    manager->PlayUISound(UISounds::SimpleClick);
    manager->PlayMusic(Musics::HideMusic);
    EXPECT_EQ(OneShots(*manager, "simpleClick"), 0);
    EXPECT_TRUE(PlayingMusic(*manager).empty());
    // Switched on later, by the settings panel.
    manager->SetActive(true);
    manager->SetMusicActive(true);
    manager->PlayUISound(UISounds::SimpleClick);
    manager->PlayMusic(Musics::HideMusic);
    // A count of 1 shows that the click requested while sounds were off was dropped and not played
    // later.
    EXPECT_EQ(OneShots(*manager, "simpleClick"), 1);
    EXPECT_EQ(PlayingMusic(*manager), std::vector<std::string>{"hideMusic"});
}

TEST_F(AudioManagerTest, InterfaceSoundsPlayAsOneShotsAtAClampedScale) {
    AudioManager* manager = MakeManager();
    struct Case {
        UISounds sound;
        float scale;
        const char* id;  // nullptr: nothing plays
        float played;
    };
    // The scale is held between 0 and 1: 1.7 plays at 1 and -0.2 plays at 0, which still counts as
    // a one-shot. None and the out-of-range value 99 play nothing.
    const Case cases[] = {
        {UISounds::Tick, 1.7f, "tick", 1.0f},  {UISounds::Tick, -0.2f, "tick", 0.0f},
        {UISounds::Tack, 0.5f, "tack", 0.5f},  {UISounds::TimesUp, 1, "timesUp", 1},
        {UISounds::None, 1, nullptr, 0},        {static_cast<UISounds>(99), 1, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.sound));
        // Adding up all sources, not just the expected one, also catches a sound that plays on the
        // wrong source.
        int before = 0;
        for (auto& [id, source] : manager->audioSources) before += static_cast<int>(source->oneShotsPlayed().size());
        manager->PlayUISound(c.sound, c.scale);
        int after = 0;
        for (auto& [id, source] : manager->audioSources) after += static_cast<int>(source->oneShotsPlayed().size());
        if (!c.id) {
            EXPECT_EQ(after, before);
            continue;
        }
        ASSERT_EQ(after, before + 1);
        const auto& last = Source(*manager, c.id).oneShotsPlayed().back();
        EXPECT_FLOAT_EQ(last.volumeScale, c.played);
        EXPECT_EQ(last.clip, std::string(c.id) + ".wav");
    }
    // The volume scale must leave the pitch alone: the last tick was played at scale 0 and still
    // has pitch 1.2.
    EXPECT_FLOAT_EQ(Source(*manager, "tick").oneShotsPlayed().back().pitch, 1.2f);
}

TEST_F(AudioManagerTest, OneShotsOfOneSoundOverlapAndGameSoundsShareTheSwitch) {
    AudioManager* manager = MakeManager();
    manager->PlayGameSound(AudioManager::GameSounds::Footstep);
    manager->PlayGameSound(AudioManager::GameSounds::Footstep);
    // The second footstep does not cut off the first, so both are sounding.
    EXPECT_EQ(Source(*manager, "footstep").activeOneShotCount(), 2);
    manager->SetActive(false);
    manager->PlayGameSound(AudioManager::GameSounds::Shoot);
    manager->PlayUISound(UISounds::Close);
    EXPECT_EQ(OneShots(*manager, "shoot"), 0);
    EXPECT_EQ(OneShots(*manager, "close"), 0);
    EXPECT_EQ(Source(*manager, "footstep").activeOneShotCount(), 2);  // what already plays runs out
}

TEST_F(AudioManagerTest, ThePaintSoundResumesOnlyAfterItsOwnPause) {
    AudioManager* manager = MakeManager();
    media::AudioSource& paint = Source(*manager, "paint");
    // Paint plays on the source itself and not as a one-shot, which is what allows it to be paused
    // and resumed.
    manager->PlayGameSound(AudioManager::GameSounds::Paint);
    EXPECT_TRUE(paint.isPlaying());
    Frame(2);
    manager->PausePaintSound();
    EXPECT_TRUE(manager->isPaintSoundPaused);
    manager->PlayPaintSound();  // resumes where it was
    EXPECT_FALSE(manager->isPaintSoundPaused);
    // Two seconds had played before the pause. A restart would put the time back near 0 and raise
    // playCount to 2.
    EXPECT_NEAR(paint.time(), 2, 1e-3);
    EXPECT_EQ(paint.playCount(), 1);

    manager->StopPaintSound();
    // The mark tells PlayPaintSound to resume, so it may be set only when something was really
    // paused. Here the sound was already stopped, and the next play counts as a new one.
    manager->PausePaintSound();  // not playing: no mark
    EXPECT_FALSE(manager->isPaintSoundPaused);
    manager->PlayPaintSound();  // so it starts over
    EXPECT_EQ(paint.playCount(), 2);

    manager->PausePaintSound();
    manager->SetActive(false);  // stops it and clears the mark
    EXPECT_FALSE(paint.isPlaying());
    EXPECT_FALSE(manager->isPaintSoundPaused);

    manager->SetActive(true);
    manager->PlayPaintSound();
    manager->PausePaintSound();
    // Writes the field directly because SetActive would clear the mark itself. This reaches the
    // case where PlayPaintSound finds sounds off: it must drop the mark and play nothing.
    manager->isActive = false;  // sounds off with the mark still set
    manager->PlayPaintSound();
    EXPECT_FALSE(manager->isPaintSoundPaused);
    EXPECT_FALSE(paint.isPlaying());
}

TEST_F(AudioManagerTest, MusicStopsTheOtherTracksAndObeysItsSwitch) {
    AudioManager* manager = MakeManager();
    manager->PlayMusic(Musics::HideMusic);
    manager->PlayMusic(Musics::WinMusic);
    EXPECT_EQ(PlayingMusic(*manager), std::vector<std::string>{"winMusic"});
    // A value outside the enum still stops the current track but has none to start, leaving
    // silence.
    manager->PlayMusic(static_cast<Musics>(7));
    EXPECT_TRUE(PlayingMusic(*manager).empty());

    manager->PlayMusic(Musics::HideMusic);
    // Stopping a track that is not playing, or an unknown one, must not touch the track that is.
    manager->StopMusic(Musics::WinMusic);
    manager->StopMusic(static_cast<Musics>(5));
    EXPECT_EQ(PlayingMusic(*manager), std::vector<std::string>{"hideMusic"});

    manager->SetMusicActive(false);  // mid-track
    EXPECT_TRUE(PlayingMusic(*manager).empty());
    manager->SetMusicActive(true);  // does not restart it
    EXPECT_TRUE(PlayingMusic(*manager).empty());
}

TEST_F(AudioManagerTest, MusicGoesOnAfterTheAppReturnsFromThePause) {
    AudioManager* manager = MakeManager();
    manager->PlayMusic(Musics::HideMusic);
    Frame(1);
    world.SetApplicationPaused(true);
    // The 30 seconds spent in the pause must not count, so the track is still at 1 second
    // afterwards.
    Frame(30);
    world.SetApplicationPaused(false);
    EXPECT_EQ(PlayingMusic(*manager), std::vector<std::string>{"hideMusic"});
    EXPECT_NEAR(Source(*manager, "hideMusic").time(), 1, 1e-3);
}

TEST_F(AudioManagerTest, ADuplicateIdOrAMissingClipSkipsOnlyThatSound) {
    LogCapture log;
    GameSettingsStore::SetMusicEnabled(false);
    AudioManager* manager = MakeManager([](AudioManager& m) {
        // The close sound now repeats an id already in use and footstep loses its clip. Each is
        // skipped with its own error, so 15 sounds leave 13 sources.
        m.close.id = "simpleClick";
        m.footstep.clip = nullptr;
    });
    EXPECT_EQ(log.Count(LogLevel::Error, "\"simpleClick\" is used twice"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "\"footstep\" has no clip"), 1);
    EXPECT_EQ(manager->audioSources.size(), 13u);
    EXPECT_TRUE(manager->audioSources.contains("loseMusic"));  // built after the faults
    EXPECT_FALSE(manager->isMusicActive);                       // and the switches were read
    // Asking for a skipped sound logs an error and carries on.
    manager->PlayGameSound(AudioManager::GameSounds::Footstep);
    EXPECT_EQ(log.Count(LogLevel::Error, "no audio source for the sound \"footstep\""), 1);
}

TEST_F(AudioManagerTest, ADuplicateManagerLeavesTheFirstAsItWas) {
    AudioManager* first = MakeManager();
    // The first manager gets sounds off and music playing, so any set-up by the duplicate that
    // touched it would show.
    first->SetActive(false);
    first->PlayMusic(Musics::HideMusic);
    // Held through a Ref because the duplicate is destroyed during the next frame; the Ref then
    // tests false where a raw pointer would dangle.
    engine::Ref<engine::GameObject> copy = MakeManager()->gameObject();
    EXPECT_EQ(AudioManager::Instance(), first);
    EXPECT_EQ(copy->transform()->childCount(), 0);  // no set-up on a duplicate
    EXPECT_FALSE(first->isActive);
    EXPECT_EQ(PlayingMusic(*first), std::vector<std::string>{"hideMusic"});
    Frame();
    EXPECT_FALSE(copy);
    EXPECT_EQ(first->transform()->childCount(), 15);
}

TEST_F(AudioManagerTest, TheTestSoundPlaysItsClipAtItsSourceOnSpace) {
    auto* probe = Make("Probe")->AddComponent<testsound>();
    probe->clip = media::AudioClipTable::Of(world).Add("ping.wav", 1);
    // The source is only a transform that supplies a position. The clip plays on a separate object
    // named "One shot audio" placed there, hence the check for x equal to 4.
    probe->source = Make("Speaker")->transform();
    probe->source->SetPosition({4, 0, 2});
    world.input().PressKey(engine::KeyCode::Space);
    Frame();
    std::vector<engine::GameObject*> played = world.FindGameObjectsByName("One shot audio");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_FLOAT_EQ(played[0]->transform()->position().x, 4);
    Frame();  // held, not pressed again
    EXPECT_EQ(world.FindGameObjectsByName("One shot audio").size(), 1u);
}

}  // namespace
}  // namespace hs::test
