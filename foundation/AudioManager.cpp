/*
 * Builds one audio source per configured sound in Awake, then plays, pauses and stops those
 * sources through the map keyed by sound id. A play call picks its Sound, checks the sounds or
 * music switch and reaches the source through SourceOf, so a sound that was skipped at creation
 * logs an error and stays silent. The paint sound also has a paused flag, shared by its play,
 * pause and stop methods, which decides whether the next play resumes or starts again.
 */
#include "foundation/AudioManager.h"

#include <algorithm>
#include <cmath>

#include "foundation/GameSettingsStore.h"
#include "platform/core/Log.h"

namespace hs {

namespace {

// Applied when a source is built and again before each play, so a pitch changed in a Sound later
// takes effect the next time it plays.
float PitchOf(const AudioManager::Sound& sound) { return sound.pitch == 0 ? 1.0f : sound.pitch; }

}  // namespace

void AudioManager::Awake() {
    // When registration is refused nothing below runs: no sources are built and both switches keep
    // their default of true.
    if (!TryRegister()) return;
    for (const Sound* sound : {&simpleClick, &close, &shoot, &isCaught, &footstep, &paint, &failure, &success,
                               &huntersAreComing, &timesUp, &tick, &tack, &hideMusic, &winMusic, &loseMusic})
        CreateSource(*sound);
    // The store is asked only here. Later changes of the settings must be passed on through
    // SetActive and SetMusicActive.
    isActive = GameSettingsStore::GetSoundsEnabled();
    isMusicActive = GameSettingsStore::GetMusicEnabled();
}

// A duplicate id or a sound without a clip is a fault of the scene: that
// sound is left out, with an error, and the rest are still built.
void AudioManager::CreateSource(const Sound& sound) {
    // Tested before the child object is made, so a skipped sound leaves no empty object behind.
    // The sound that comes first in Awake's list keeps the id.
    if (audioSources.contains(sound.id)) {
        Log::Error("AudioManager: the sound id \"" + sound.id + "\" is used twice; the second is skipped.");
        return;
    }
    // The clip has to exist by now, because the child object is named after it.
    if (!sound.clip) {
        Log::Error("AudioManager: the sound \"" + sound.id + "\" has no clip; it is skipped.");
        return;
    }
    engine::GameObject* child = world().CreateGameObject(sound.clip->name(), transform());
    auto* source = child->AddComponent<media::AudioSource>();
    source->SetPlayOnAwake(false);
    source->SetLoop(sound.loop);
    source->SetClip(sound.clip);
    // Volume and loop are copied to the source only here, so changing them in the Sound afterwards
    // has no effect on it.
    source->SetVolume(sound.volume);
    source->SetPitch(PitchOf(sound));
    audioSources.emplace(sound.id, source);
}

media::AudioSource* AudioManager::SourceOf(const std::string& id) {
    auto it = audioSources.find(id);
    // An unknown id and an entry whose reference yields null are treated alike: logged, then
    // returned as nullptr for the caller to test.
    media::AudioSource* source = it == audioSources.end() ? nullptr : it->second.Get();
    if (!source) Log::Error("AudioManager: there is no audio source for the sound \"" + id + "\".");
    return source;
}

// None, or a number outside the enum, gives nullptr, which PlayUISound takes as nothing to play
// and does not log.
const AudioManager::Sound* AudioManager::SoundOf(UISounds sound) const {
    switch (sound) {
        case UISounds::SimpleClick: return &simpleClick;
        case UISounds::Close: return &close;
        case UISounds::Failure: return &failure;
        case UISounds::Success: return &success;
        case UISounds::HuntersAreComing: return &huntersAreComing;
        case UISounds::TimesUp: return &timesUp;
        case UISounds::Tick: return &tick;
        case UISounds::Tack: return &tack;
        case UISounds::None: break;
    }
    return nullptr;
}

const AudioManager::Sound* AudioManager::SoundOf(Musics music) const {
    switch (music) {
        case Musics::HideMusic: return &hideMusic;
        case Musics::WinMusic: return &winMusic;
        case Musics::LoseMusic: return &loseMusic;
    }
    return nullptr;
}

// Uses the clip the source was given at creation, unlike PlayFromStart, which assigns the Sound's
// clip again each time.
void AudioManager::PlayOneShot(const Sound& sound, float volumeScale) {
    media::AudioSource* source = SourceOf(sound.id);
    if (!source) return;
    source->SetPitch(PitchOf(sound));
    source->PlayOneShot(source->clip(), volumeScale);
}

void AudioManager::PlayFromStart(const Sound& sound) {
    media::AudioSource* source = SourceOf(sound.id);
    if (!source) return;
    source->SetClip(sound.clip);
    source->SetPitch(PitchOf(sound));
    source->Play();
}

void AudioManager::PlayUISound(UISounds sound) { PlayUISound(sound, 1.0f); }

void AudioManager::PlayUISound(UISounds sound, float volumeScale) {
    if (!isActive) return;
    const Sound* s = SoundOf(sound);
    if (!s) return;
    // NaN is caught first because std::clamp would hand it through: its comparisons with NaN are
    // all false. Otherwise 1.7 becomes 1 and -0.5 becomes 0.
    PlayOneShot(*s, std::isnan(volumeScale) ? 0.0f : std::clamp(volumeScale, 0.0f, 1.0f));
}

void AudioManager::PlayGameSound(GameSounds sound) {
    switch (sound) {
        case GameSounds::Shoot:
            if (isActive) PlayOneShot(shoot, 1);
            return;
        case GameSounds::IsCaught:
            if (isActive) PlayOneShot(isCaught, 1);
            return;
        case GameSounds::Footstep:
            if (isActive) PlayOneShot(footstep, 1);
            return;
        // The switch is not tested here because PlayPaintSound must also deal with the paused
        // flag, even when sounds are off.
        case GameSounds::Paint: PlayPaintSound(); return;
    }
}

void AudioManager::PlayPaintSound() {
    if (isPaintSoundPaused) {
        // Cleared before the switch is tested, so a call made while sounds are off uses up the
        // pause and a later one starts from the beginning.
        isPaintSoundPaused = false;
        if (!isActive) return;
        if (media::AudioSource* source = SourceOf(paint.id)) source->UnPause();
        return;
    }
    if (isActive) PlayFromStart(paint);
}

void AudioManager::PausePaintSound() {
    media::AudioSource* source = SourceOf(paint.id);
    // The flag may be set only for a source that was really playing. Otherwise the next
    // PlayPaintSound would try to resume a sound that had not been started.
    if (!source || !source->isPlaying()) return;
    source->Pause();
    isPaintSoundPaused = true;
}

void AudioManager::StopPaintSound() {
    // Cleared even if the source is missing, so the next play starts afresh instead of resuming.
    isPaintSoundPaused = false;
    if (media::AudioSource* source = SourceOf(paint.id)) source->Stop();
}

void AudioManager::PlayMusic(Musics music) {
    // Stopping comes before the switch test, so tracks do not overlap, and a request made while
    // music is off still ends the earlier track.
    StopMusic();
    const Sound* s = SoundOf(music);
    if (s && isMusicActive) PlayFromStart(*s);
}

void AudioManager::StopMusic() {
    for (Musics m : {Musics::HideMusic, Musics::WinMusic, Musics::LoseMusic}) StopMusic(m);
}

// The lookup goes through SourceOf, so a track without a source logs an error whenever all music
// is stopped, which includes each PlayMusic call.
void AudioManager::StopMusic(Musics music) {
    const Sound* s = SoundOf(music);
    if (!s) return;
    if (media::AudioSource* source = SourceOf(s->id)) source->Stop();
}

void AudioManager::SetActive(bool on) {
    isActive = on;
    // Only the paint sound is cut off. Other sounds already started are left to finish, while new
    // ones are held back by the switch.
    if (!on) StopPaintSound();
}

// Turning music on again does not bring a track back; that takes another PlayMusic call.
void AudioManager::SetMusicActive(bool on) {
    isMusicActive = on;
    if (!on) StopMusic();
}

// A number outside the enum matches no case and gives an empty string; the two overloads below do
// the same.
std::string ToString(AudioManager::UISounds sound) {
    using S = AudioManager::UISounds;
    switch (sound) {
        case S::None: return "None";
        case S::SimpleClick: return "SimpleClick";
        case S::Close: return "Close";
        case S::Failure: return "Failure";
        case S::Success: return "Success";
        case S::HuntersAreComing: return "HuntersAreComing";
        case S::TimesUp: return "TimesUp";
        case S::Tick: return "Tick";
        case S::Tack: return "Tack";
    }
    return {};
}

std::string ToString(AudioManager::GameSounds sound) {
    using S = AudioManager::GameSounds;
    switch (sound) {
        case S::Shoot: return "Shoot";
        case S::IsCaught: return "IsCaught";
        case S::Footstep: return "Footstep";
        case S::Paint: return "Paint";
    }
    return {};
}

std::string ToString(AudioManager::Musics music) {
    using M = AudioManager::Musics;
    switch (music) {
        case M::HideMusic: return "HideMusic";
        case M::WinMusic: return "WinMusic";
        case M::LoseMusic: return "LoseMusic";
    }
    return {};
}

}  // namespace hs
