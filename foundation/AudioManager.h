#pragma once

#include <map>
#include <string>

#include "foundation/Singleton.h"
#include "platform/engine/Ref.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"

namespace hs {

// The app's flat (2D) sounds: interface sounds, a few game sounds, the
// looping paint sound and three music tracks, each on its own source under
// the manager. Sounds obey the sounds switch and music the music switch,
// both read from the settings when the manager is created.
class AudioManager : public SingletonPersistent<AudioManager> {
public:
    struct Sound {
        std::string id;  // unique among the manager's sounds
        media::AudioClipPtr clip;
        bool loop = false;
        float volume = 1;  // 0..1
        float pitch = 1;   // 0.1..3; 0 is taken as 1
    };

    enum class UISounds {
        None = 0,
        SimpleClick = 1,
        Close = 2,
        Failure = 3,
        Success = 4,
        HuntersAreComing = 5,
        TimesUp = 6,
        Tick = 7,
        Tack = 8,
    };
    enum class GameSounds { Shoot = 0, IsCaught = 1, Footstep = 2, Paint = 3 };
    enum class Musics { HideMusic = 0, WinMusic = 1, LoseMusic = 2 };

    // Set in the scene.
    Sound simpleClick, close, failure, success, huntersAreComing, timesUp, tick, tack;
    Sound hideMusic, winMusic, loseMusic;
    Sound shoot, isCaught, footstep, paint;

    std::map<std::string, engine::Ref<media::AudioSource>> audioSources;
    bool isActive = true;
    bool isMusicActive = true;
    bool isPaintSoundPaused = false;

    void PlayUISound(UISounds sound);
    // The scale is clamped to 0..1.
    void PlayUISound(UISounds sound, float volumeScale);
    void PlayGameSound(GameSounds sound);

    void PlayPaintSound();
    void PausePaintSound();
    void StopPaintSound();

    void PlayMusic(Musics music);
    void StopMusic();
    void StopMusic(Musics music);

    void SetActive(bool on);
    void SetMusicActive(bool on);

    // The source of a sound id, or nullptr (logged) when it has none.
    media::AudioSource* SourceOf(const std::string& id);

protected:
    void Awake() override;

private:
    const Sound* SoundOf(UISounds sound) const;
    const Sound* SoundOf(Musics music) const;
    void PlayOneShot(const Sound& sound, float volumeScale);
    void PlayFromStart(const Sound& sound);
    void CreateSource(const Sound& sound);
};

std::string ToString(AudioManager::UISounds sound);
std::string ToString(AudioManager::GameSounds sound);
std::string ToString(AudioManager::Musics music);

}  // namespace hs
