/*
 * Drives audio sources in a simulated world and checks what they report: whether they play, their
 * place in the clip, their audible volume and their one-shot records. The fixture registers two
 * clips in the world's table, a beep of 1 s and a song of 10 s, and puts a source on a game
 * object. A typical test configures that source, steps simulated time and reads the state back.
 * Expected places are therefore plain arithmetic on the seconds stepped.
 */
#include "platform/media/AudioSource.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/engine/Sim.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace hs::media {
namespace {

class AudioSourceTest : public ::testing::Test {
protected:
    AudioSourceTest() : world(sim.AddWorld("audio")), scope(world) {
        clips.Add("beep", 1.0f);
        clips.Add("song", 10.0f);
        source = world.CreateGameObject("Speaker")->AddComponent<AudioSource>();
        // With this off, the source starts where a test calls Play. The test about enabling turns
        // it back on for itself.
        source->SetPlayOnAwake(false);
    }

    void Wait(double seconds) { sim.Step(seconds); }

    // Members are built in declaration order: the world comes from sim, and scope and clips come
    // from the world. Moving sim below them would use it before it exists.
    engine::testing::Sim sim;
    engine::World& world;
    engine::WorldScope scope;
    AudioClipTable& clips = AudioClipTable::Of(world);
    AudioSource* source;
};

TEST_F(AudioSourceTest, AClipEndsAfterItsLengthOverThePitchUnlessItLoops) {
    struct Case {
        float pitch;
        bool loop;
        double waited;
        bool playing;
        float time;
    };
    // A clip lasts its length over the pitch. At pitch 2 the 1 s beep lasts 0.5 s, so after 0.4 s
    // its time is 0.8, and after 0.51 s it has ended and reads 0. A looping clip wraps instead:
    // 2.25 s gives 0.25.
    const Case cases[] = {
        {1, false, 0.5, true, 0.5f},  {1, false, 1.01, false, 0},  {2, false, 0.4, true, 0.8f},
        {2, false, 0.51, false, 0},   {1, true, 2.25, true, 0.25f}, {0.5f, false, 1.9, true, 0.95f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " loop " << c.loop << " after " << c.waited);
        source->SetClip(clips.Find("beep"));
        source->SetPitch(c.pitch);
        source->SetLoop(c.loop);
        source->Play();
        Wait(c.waited);
        EXPECT_EQ(source->isPlaying(), c.playing);
        EXPECT_NEAR(source->time(), c.time, 1e-3);
        // Some cases are still playing here, so the source is stopped before the next one sets it
        // up.
        source->Stop();
    }
}

TEST_F(AudioSourceTest, PauseHoldsThePlaceAndUnPauseGoesOn) {
    source->SetClip(clips.Find("song"));
    source->Play();
    Wait(3);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    // Longer than the whole song, so a pause that let time run on could not still read 3
    // afterwards.
    Wait(20);
    EXPECT_NEAR(source->time(), 3, 1e-3);
    source->UnPause();
    Wait(2);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 5, 1e-3);
    // Play starts over; Stop forgets the place.
    source->Play();
    EXPECT_NEAR(source->time(), 0, 1e-3);
    source->Stop();
    source->UnPause();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsOverlapAreRecordedAndLeaveTheMainVoiceAlone) {
    source->SetPitch(1.5f);
    source->PlayOneShot(clips.Find("beep"), 0.8f);
    Wait(0.2);
    source->PlayOneShot(clips.Find("beep"), 0.3f);
    EXPECT_EQ(source->activeOneShotCount(), 2);
    EXPECT_TRUE(source->isPlaying());
    // One-shots make the source count as playing, but playCount stays at zero because the main
    // voice was never started.
    EXPECT_EQ(source->playCount(), 0);
    ASSERT_EQ(source->oneShotsPlayed().size(), 2u);
    EXPECT_EQ(source->oneShotsPlayed()[1].clip, "beep");
    EXPECT_FLOAT_EQ(source->oneShotsPlayed()[1].volumeScale, 0.3f);
    EXPECT_FLOAT_EQ(source->oneShotsPlayed()[1].pitch, 1.5f);
    Wait(0.5);  // the first ends at 0.667 s, the second at 0.867 s
    // The clock is at 0.7 s. The second one-shot began at 0.2 s and, at pitch 1.5, has 0.667 s to
    // run, so it alone is left.
    EXPECT_EQ(source->activeOneShotCount(), 1);
    // Stop also ends the one-shots still sounding, but the records of what was played survive it.
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->oneShotsPlayed().size(), 2u);
    // A long run keeps only the latest records.
    for (int i = 0; i < 100; ++i) source->PlayOneShot(clips.Find("beep"), static_cast<float>(i));
    ASSERT_EQ(source->oneShotsPlayed().size(), AudioSource::kOneShotHistory);
    // The volume scale serves as a serial number from 0 to 99. The oldest record kept is thus
    // number 100 minus the history size, and the newest is 99.
    EXPECT_FLOAT_EQ(source->oneShotsPlayed().front().volumeScale, 100.0f - AudioSource::kOneShotHistory);
    EXPECT_FLOAT_EQ(source->oneShotsPlayed().back().volumeScale, 99.0f);
}

TEST_F(AudioSourceTest, ADisabledSourceStaysSilentAndPlayOnAwakeStartsOnEnable) {
    LogCapture log;
    source->SetClip(clips.Find("song"));
    source->SetEnabled(false);
    source->Play();
    source->PlayOneShot(clips.Find("beep"));
    EXPECT_FALSE(source->isPlaying());
    // Both refused calls log the warning, which makes two.
    EXPECT_EQ(log.Count(LogLevel::Warning, "disabled audio source"), 2);
    source->SetPlayOnAwake(true);
    source->SetEnabled(true);
    EXPECT_TRUE(source->isPlaying());
    // A count of one shows that the Play refused while disabled was not counted.
    EXPECT_EQ(source->playCount(), 1);
    // Disabling stops it.
    source->SetEnabled(false);
    source->SetEnabled(true);
    EXPECT_EQ(source->playCount(), 2);
}

TEST_F(AudioSourceTest, MissingClipsPlayNothing) {
    LogCapture log;
    source->Play();
    source->PlayOneShot(nullptr);
    EXPECT_FALSE(source->isPlaying());
    // The two calls above leave one such error between them. PlayClipAtPoint comes after the count
    // and does not affect it.
    EXPECT_EQ(log.Count(LogLevel::Error, "null audio clip"), 1);
    EXPECT_EQ(AudioSource::PlayClipAtPoint(nullptr, {}), nullptr);
}

TEST_F(AudioSourceTest, AudibleVolumeFollowsMuteAndTheListener) {
    source->SetClip(clips.Find("song"));
    source->SetVolume(0.5f);
    source->Play();
    AudioListener::SetVolume(0.5f);
    // The source's 0.5 times the listener's 0.5 gives 0.25.
    EXPECT_FLOAT_EQ(source->audibleVolume(), 0.25f);
    source->SetMute(true);
    EXPECT_FLOAT_EQ(source->audibleVolume(), 0);
    EXPECT_TRUE(source->isPlaying());  // muted, not stopped
    source->SetMute(false);
    AudioListener::SetPause(true);
    EXPECT_FLOAT_EQ(source->audibleVolume(), 0);
}

TEST_F(AudioSourceTest, AClipAtAPointPlaysIn3DAndGoesAwayWhenItEnds) {
    AudioSource* at = AudioSource::PlayClipAtPoint(clips.Find("beep"), {1, 2, 3}, 0.7f);
    ASSERT_NE(at, nullptr);
    // A Ref is held because the object is destroyed during the test. It then tests false, so the
    // end can be checked without touching the raw pointer.
    engine::Ref<engine::GameObject> object = at->gameObject();
    EXPECT_EQ(object->name(), "One shot audio");
    EXPECT_FLOAT_EQ(object->transform()->position().y, 2);
    EXPECT_FLOAT_EQ(at->spatialBlend(), 1);
    EXPECT_FLOAT_EQ(at->volume(), 0.7f);
    EXPECT_TRUE(at->isPlaying());
    // Nine steps reach 0.9 s, just short of the beep's 1 s. The two after them pass the end, and
    // the object must be gone.
    sim.StepFrames(9, 0.1);
    EXPECT_TRUE(object);
    sim.StepFrames(2, 0.1);
    EXPECT_FALSE(object);
}

TEST_F(AudioSourceTest, TheClipTableFindsByNameAndReplaces) {
    EXPECT_EQ(clips.Find("missing"), nullptr);
    AudioClipPtr first = clips.Find("beep");
    clips.Add("beep", -4.0f);
    EXPECT_NE(clips.Find("beep"), first);
    // A negative length is stored as zero.
    EXPECT_FLOAT_EQ(clips.Find("beep")->length(), 0);
    EXPECT_FLOAT_EQ(first->length(), 1);  // a clip already handed out keeps its data
}

}  // namespace
}  // namespace hs::media

namespace hs::media {
namespace {

TEST_F(AudioSourceTest, TheAppGoingToTheBackgroundHoldsSoundWithoutUndoingAGamePause) {
    source->SetClip(clips.Find("song"));
    source->SetLoop(true);
    source->Play();
    AudioSource* other = world.CreateGameObject("Other")->AddComponent<AudioSource>();
    other->SetClip(clips.Find("song"));
    other->Play();
    Wait(2);
    other->Pause();
    // Two kinds of pause are kept apart. The app's pause holds both sources, and lifting it brings
    // back the first one but not the one the game had paused itself.
    world.SetApplicationPaused(true);
    EXPECT_FALSE(source->isPlaying());
    Wait(60);
    world.SetApplicationPaused(false);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 2, 1e-3);
    EXPECT_FALSE(other->isPlaying());  // still paused by the game
    other->UnPause();
    Wait(1);
    // It goes on from the 2 s where it was paused, and one more second makes 3.
    EXPECT_NEAR(other->time(), 3, 1e-3);
}

}  // namespace
}  // namespace hs::media
