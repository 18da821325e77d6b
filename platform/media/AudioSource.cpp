/*
 * Tracks what an audio source would be playing by computing positions from the clock instead of
 * mixing sound. A main voice and a list of one-shot voices each keep a position and the real time
 * at which it was valid; nothing is updated per frame. Anything that changes the rate or stops a
 * voice must therefore first fold the elapsed time into the position through Rebase. Volume and
 * pause of the listener are shared by all sources of the current World.
 */
#include "platform/media/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace hs::media {

namespace {

// NaN becomes the lower bound, since std::clamp would pass it on.
float Clamp(float value, float lo, float hi) { return std::isnan(value) ? lo : std::clamp(value, lo, hi); }

struct ListenerState {
    float volume = 1;
    bool pause = false;
};

ListenerState& Listener() { return engine::World::Current().Slot<ListenerState>(); }

}  // namespace

double AudioSource::Now() const { return world().RealtimeSinceStartup(); }

// A negative pitch plays backwards in a real mixer; headless it holds still,
// like 0, rather than inventing a reverse position.
double AudioSource::Rate() const { return pitch_ > 0 ? pitch_ : 0.0; }

double AudioSource::PositionOf(const Voice& voice) const {
    if (!voice.running) return voice.position;
    return voice.position + (Now() - voice.anchor) * Rate();
}

bool AudioSource::Sounding(const Voice& voice, bool loops) const {
    return voice.clip && voice.running && (loops || PositionOf(voice) < voice.clip->length());
}

void AudioSource::Rebase(Voice& voice, double now) {
    if (voice.running) voice.position += (now - voice.anchor) * Rate();
    voice.anchor = now;
}

// Setting the same clip leaves playback alone; another one ends the main voice. One-shots hold
// their own clips and play on.
void AudioSource::SetClip(AudioClipPtr clip) {
    if (clip == clip_) return;
    clip_ = std::move(clip);
    main_ = {};
}

void AudioSource::SetLoop(bool loop) {
    // A clip that already ran out does not come back because it now loops.
    if (loop && !loop_ && main_.clip && PositionOf(main_) >= main_.clip->length()) main_ = {};
    loop_ = loop;
}

void AudioSource::SetVolume(float volume) { volume_ = Clamp(volume, 0, 1); }

void AudioSource::SetPitch(float pitch) {
    // The time so far must be counted at the old pitch. After 4 seconds at pitch 1, a change to 2
    // goes on from 4; without the rebase the position would jump to 8.
    double now = Now();
    Rebase(main_, now);
    for (Voice& v : oneShots_) Rebase(v, now);
    pitch_ = Clamp(pitch, -3, 3);
}

void AudioSource::SetSpatialBlend(float blend) { spatialBlend_ = Clamp(blend, 0, 1); }
void AudioSource::SetSpread(float spread) { spread_ = Clamp(spread, 0, 360); }
void AudioSource::SetDopplerLevel(float level) { dopplerLevel_ = Clamp(level, 0, 5); }

void AudioSource::SetMinDistance(float distance) {
    if (std::isnan(distance)) return;
    minDistance_ = Clamp(distance, 0, std::numeric_limits<float>::max());
    // The other bound moves along so that the minimum never exceeds the maximum, which the rolloff
    // needs.
    maxDistance_ = std::max(maxDistance_, minDistance_);
}

void AudioSource::SetMaxDistance(float distance) {
    if (std::isnan(distance)) return;
    maxDistance_ = Clamp(distance, 0, std::numeric_limits<float>::max());
    minDistance_ = std::min(minDistance_, maxDistance_);
}

float AudioSource::DistanceAttenuation(float distance) const {
    float positional = 1;
    const float d = Clamp(distance, 0, std::numeric_limits<float>::max());
    if (d > minDistance_) {
        if (rolloffMode_ == AudioRolloffMode::Linear) {
            const float range = maxDistance_ - minDistance_;
            positional = range > 0 ? Clamp(1 - (d - minDistance_) / range, 0, 1) : 0;
        } else {
            // Inverse distance, held at its value at the maximum distance.
            positional = minDistance_ > 0 ? minDistance_ / std::min(d, maxDistance_) : 0;
        }
    }
    // The blend mixes full volume with the positional value. Linear from 1 to 11 at distance 6
    // gives 0.5, and a blend of 0.5 then gives 0.75. With the other rolloff, a minimum of 1 and a
    // maximum of 10 hold the positional value at 0.1 from distance 10 on.
    return 1 - spatialBlend_ + spatialBlend_ * positional;
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source: " + name());
        return;
    }
    if (!clip_) {
        main_ = {};
        return;
    }
    main_ = {clip_, 1, 0, Now(), true, false};
    ++playCount_;
}

void AudioSource::Stop() {
    main_ = {};
    oneShots_.clear();
}

// Only a sounding voice is held. One already stopped by Pause does not get the appHeld flag, so
// the application's return does not restart it.
void AudioSource::Hold(Voice& v, bool loops, bool Voice::*flag, double now) {
    if (!Sounding(v, loops)) return;
    Rebase(v, now);
    v.running = false;
    v.*flag = true;
}

void AudioSource::Release(Voice& v, bool Voice::*flag, double now) {
    if (!(v.*flag)) return;
    v.*flag = false;
    // Both flags must be clear before the voice runs. The anchor then restarts at now, so the time
    // spent paused is not counted.
    if (v.held || v.appHeld) return;
    v.running = true;
    v.anchor = now;
}

void AudioSource::Pause() {
    double now = Now();
    Hold(main_, loop_, &Voice::held, now);
    for (Voice& v : oneShots_) Hold(v, false, &Voice::held, now);
}

void AudioSource::UnPause() {
    double now = Now();
    Release(main_, &Voice::held, now);
    for (Voice& v : oneShots_) Release(v, &Voice::held, now);
}

void AudioSource::OnApplicationPause(bool paused) {
    double now = Now();
    if (paused) {
        Hold(main_, loop_, &Voice::appHeld, now);
        for (Voice& v : oneShots_) Hold(v, false, &Voice::appHeld, now);
    } else {
        Release(main_, &Voice::appHeld, now);
        for (Voice& v : oneShots_) Release(v, &Voice::appHeld, now);
    }
}

bool AudioSource::isPlaying() const { return Sounding(main_, loop_) || activeOneShotCount() > 0; }

int AudioSource::activeOneShotCount() const {
    return static_cast<int>(std::count_if(oneShots_.begin(), oneShots_.end(),
                                          [this](const Voice& v) { return Sounding(v, false); }));
}

float AudioSource::time() const {
    if (!main_.clip || !(main_.running || main_.held || main_.appHeld)) return 0;
    double position = PositionOf(main_);
    double length = main_.clip->length();
    if (length <= 0) return 0;
    // A looping 2 second clip at position 5 answers 1.
    if (loop_) return static_cast<float>(std::fmod(position, length));
    return position < length ? static_cast<float>(position) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
    if (!main_.clip) return;
    main_.position = Clamp(seconds, 0, main_.clip->length());
    // Without a new anchor, the time since the old one would be added to the new position.
    main_.anchor = Now();
}

void AudioSource::PlayOneShot(AudioClipPtr clip, float volumeScale) {
    if (!clip) {
        Log::Error("PlayOneShot was called with a null audio clip on " + name() + ".");
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source: " + name());
        return;
    }
    // Finished voices are dropped here so the list stays short.
    std::erase_if(oneShots_, [this](const Voice& v) { return !v.held && !v.appHeld && !Sounding(v, false); });
    if (oneShotsPlayed_.size() == kOneShotHistory) oneShotsPlayed_.pop_front();
    // The name is read before the clip is moved into its voice below. The history keeps the pitch
    // at the start, while the voice itself follows later pitch changes.
    oneShotsPlayed_.push_back({clip->name(), volumeScale, pitch_});
    oneShots_.push_back({std::move(clip), volumeScale, 0, Now(), true, false});
}

// Covers the main voice alone; one-shots do not count here.
float AudioSource::audibleVolume() const {
    if (mute_ || !Sounding(main_, loop_)) return 0;
    const ListenerState& listener = Listener();
    return listener.pause ? 0 : volume_ * listener.volume;
}

void AudioSource::OnEnable() {
    if (playOnAwake_ && clip_) Play();
}

// Disabling discards positions and one-shots, so enabling again can only start from the beginning.
void AudioSource::OnDisable() { Stop(); }

AudioSource* AudioSource::PlayClipAtPoint(AudioClipPtr clip, Vector3 position, float volume) {
    if (!clip) {
        Log::Error("PlayClipAtPoint was called with a null audio clip.");
        return nullptr;
    }
    engine::World& world = engine::World::Current();
    engine::GameObject* go = world.CreateGameObject("One shot audio");
    go->transform()->SetPosition(position);
    auto* source = go->AddComponent<AudioSource>();
    source->SetClip(clip);
    source->SetSpatialBlend(1);
    source->SetVolume(volume);
    source->Play();
    // The object lives on scaled time; never let a tiny scale keep it forever.
    float scale = std::max(engine::Time::timeScale(), 0.01f);
    // Playback runs on real time but the delay on scaled time: a 3 second clip at scale 0.5 needs
    // a delay of 1.5 to last 3 real seconds.
    world.Destroy(go, clip->length() * scale);
    return source;
}

float AudioListener::volume() { return Listener().volume; }
void AudioListener::SetVolume(float volume) { Listener().volume = Clamp(volume, 0, 1); }
bool AudioListener::pause() { return Listener().pause; }
void AudioListener::SetPause(bool pause) { Listener().pause = pause; }

}  // namespace hs::media
