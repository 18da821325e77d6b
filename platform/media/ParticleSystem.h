#pragma once

#include "platform/core/Color.h"
#include "platform/engine/Behaviour.h"

namespace hs::media {

enum class ParticleSystemSimulationSpace { Local = 0, World = 1 };
enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };

// A particle effect as a state model: its settings, whether it emits, and
// how long what it emitted stays. No particle is simulated: an emitting
// system holds particles, and after it stops emitting they fade out over
// their lifetime (scaled time).
class ParticleSystem final : public engine::Behaviour {
public:
    Color startColor = Color::white;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    // Seconds of one emission cycle; a system that does not loop stops
    // emitting after it.
    float duration = 5;
    bool loop = true;
    float startLifetime = 5;
    bool playOnAwake = true;

    // Starts emitting (from the start of a cycle when it was stopped);
    // `withChildren` starts the systems below it too.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    // Removes what was emitted; emitting goes on.
    void Clear(bool withChildren = true);

    bool isEmitting() const;
    // Emitting, or particles still alive.
    bool isPlaying() const;
    bool isStopped() const { return !isPlaying(); }
    // How many times Play started it.
    int playCount() const { return playCount_; }

protected:
    void OnEnable() override;

private:
    double Now() const;
    template <typename F>
    void ForEach(bool withChildren, F&& f);

    bool started_ = false;
    bool stoppedEmitting_ = true;
    double playedAt_ = 0;
    double stoppedAt_ = 0;
    bool cleared_ = true;
    int playCount_ = 0;
};

}  // namespace hs::media
