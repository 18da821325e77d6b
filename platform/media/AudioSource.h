#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/core/Vector3.h"
#include "platform/engine/Behaviour.h"
#include "platform/media/AudioClip.h"

namespace hs::media {

// How a positional sound fades between its minimum and maximum distance.
enum class AudioRolloffMode { Logarithmic = 0, Linear = 1, Custom = 2 };

// A sound player on an object, kept as a state model: what plays, at what
// volume and pitch, and every one-shot it was asked for. Playback follows
// the World's real-time clock (sound does not slow down with the time
// scale): a clip that does not loop ends after its length divided by the
// pitch.
class AudioSource : public engine::Behaviour {
public:
    struct OneShot {
        std::string clip;
        float volumeScale;
        float pitch;
    };

    AudioClipPtr clip() const { return clip_; }
    // Replacing the clip stops what the main voice plays.
    void SetClip(AudioClipPtr clip);
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    float volume() const { return volume_; }
    // Clamped to 0..1.
    void SetVolume(float volume);
    float pitch() const { return pitch_; }
    // Clamped to -3..3; at 0 playback holds still.
    void SetPitch(float pitch);
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
    bool mute() const { return mute_; }
    void SetMute(bool mute) { mute_ = mute; }
    // 0 flat (2D), 1 fully positional (3D); clamped.
    float spatialBlend() const { return spatialBlend_; }
    void SetSpatialBlend(float blend);
    // Degrees the sound spreads over the speakers; clamped to 0..360.
    float spread() const { return spread_; }
    void SetSpread(float spread);
    // How much motion shifts the pitch; clamped to 0..5.
    float dopplerLevel() const { return dopplerLevel_; }
    void SetDopplerLevel(float level);
    // Full volume within the minimum distance; silent (linear) or no
    // quieter (logarithmic) beyond the maximum. Distances are at least 0,
    // and the maximum never less than the minimum: setting one moves the
    // other when they would cross.
    float minDistance() const { return minDistance_; }
    void SetMinDistance(float distance);
    float maxDistance() const { return maxDistance_; }
    void SetMaxDistance(float distance);
    AudioRolloffMode rolloffMode() const { return rolloffMode_; }
    void SetRolloffMode(AudioRolloffMode mode) { rolloffMode_ = mode; }
    // The share of the volume heard at `distance` from the source by the
    // roll-off alone (1 inside the minimum distance); a flat sound is heard
    // the same everywhere.
    float DistanceAttenuation(float distance) const;

    // The clip from its start. A source that is disabled or has no clip
    // plays nothing (with a warning for the disabled one).
    void Play();
    // Ends the clip and every one-shot; time goes back to 0.
    void Stop();
    // Holds the clip and the one-shots where they are; UnPause goes on.
    void Pause();
    void UnPause();
    // The clip or a one-shot is sounding.
    bool isPlaying() const;
    bool isPaused() const { return main_.held; }
    // Seconds into the clip of the main voice.
    float time() const;
    void SetTime(float seconds);

    // The clip once more over whatever plays, at volume x scale; one-shots
    // overlap freely and do not change the main voice.
    void PlayOneShot(AudioClipPtr clip, float volumeScale = 1.0f);

    // A new object at `position` that plays the clip in 3D once and is
    // destroyed when it ends. Answers its source (nullptr without a clip).
    static AudioSource* PlayClipAtPoint(AudioClipPtr clip, Vector3 position, float volume = 1.0f);

    // --- what tests read.
    // The last kOneShotHistory one-shots asked for, oldest first (a source
    // that plays footsteps for a whole run keeps no more than that).
    static constexpr size_t kOneShotHistory = 64;
    const std::deque<OneShot>& oneShotsPlayed() const { return oneShotsPlayed_; }
    // One-shots still sounding.
    int activeOneShotCount() const;
    // How many times the main voice was started (Play, or play on awake).
    int playCount() const { return playCount_; }
    // What a listener would hear of the main voice: 0 while muted or silent.
    float audibleVolume() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    // The device holds every sound while the app is in the background and
    // lets it go on when the app comes back; a Pause of the game stays.
    void OnApplicationPause(bool paused) override;

private:
    struct Voice {
        AudioClipPtr clip;
        float volumeScale = 1;
        double position = 0;  // seconds into the clip at `anchor`
        double anchor = 0;    // real time of `position`
        bool running = false;
        bool held = false;     // paused, to go on at UnPause
        bool appHeld = false;  // held while the app is paused
    };

    double Now() const;
    double Rate() const;
    double PositionOf(const Voice& voice) const;
    bool Sounding(const Voice& voice, bool loops) const;
    void Rebase(Voice& voice, double now);
    void Hold(Voice& voice, bool loops, bool Voice::*flag, double now);
    void Release(Voice& voice, bool Voice::*flag, double now);

    AudioClipPtr clip_;
    bool loop_ = false;
    float volume_ = 1;
    float pitch_ = 1;
    bool playOnAwake_ = true;
    bool mute_ = false;
    float spatialBlend_ = 0;
    float spread_ = 0;
    float dopplerLevel_ = 1;
    float minDistance_ = 1;
    float maxDistance_ = 500;
    AudioRolloffMode rolloffMode_ = AudioRolloffMode::Logarithmic;

    Voice main_;
    std::vector<Voice> oneShots_;
    std::deque<OneShot> oneShotsPlayed_;
    int playCount_ = 0;
};

// The World's listener: one global volume and pause over every source.
class AudioListener : public engine::Behaviour {
public:
    static float volume();
    static void SetVolume(float volume);
    static bool pause();
    static void SetPause(bool pause);
};

}  // namespace hs::media
