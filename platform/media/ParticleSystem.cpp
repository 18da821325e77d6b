/*
 * Derives the state of an effect from the times Play and Stop record, with no update per frame:
 * isEmitting and isPlaying compare those times with the World's clock whenever they are asked.
 * Play, Stop and Clear hand their change to ForEach, which applies it to this system alone or to
 * those in the hierarchy below as well.
 */
#include "platform/media/ParticleSystem.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace hs::media {

double ParticleSystem::Now() const { return world().time().time; }

template <typename F>
void ParticleSystem::ForEach(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    for (ParticleSystem* system : GetComponentsInChildren<ParticleSystem>(true)) f(*system);
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& s) {
        // A system still emitting keeps its cycle and its count; one that only has particles left
        // begins a new cycle.
        if (s.isEmitting()) return;
        s.started_ = true;
        s.stoppedEmitting_ = false;
        s.cleared_ = false;
        s.playedAt_ = s.Now();
        ++s.playCount_;
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForEach(withChildren, [behavior](ParticleSystem& s) {
        // A repeated Stop keeps the first stop time, so it does not lengthen the fade.
        if (s.isEmitting()) {
            s.stoppedEmitting_ = true;
            s.stoppedAt_ = s.Now();
        }
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) s.cleared_ = true;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& s) {
        // An emitting system goes on with what it emits from now on.
        if (!s.isEmitting()) s.cleared_ = true;
    });
}

bool ParticleSystem::isEmitting() const {
    if (!started_ || stoppedEmitting_) return false;
    return loop || Now() - playedAt_ < std::max(0.0f, duration);
}

bool ParticleSystem::isPlaying() const {
    if (!started_ || cleared_) return false;
    if (isEmitting()) return true;
    // With duration 5 and startLifetime 5, a system that does not loop and starts at 10 emits
    // until 15 and plays until 20; stopped at 12, it plays until 17.
    const double endedAt = stoppedEmitting_ ? stoppedAt_ : playedAt_ + std::max(0.0f, duration);
    return Now() - endedAt < std::max(0.0f, startLifetime);
}

void ParticleSystem::OnEnable() {
    if (playOnAwake && !started_) Play(false);
}

}  // namespace hs::media
