/*
 * Answers game code's time questions from the TimeState of the current World, looked up anew at
 * each call. The scaled readings choose between frame and fixed values by inFixedTimeStep, while
 * the unscaled ones ignore that flag.
 */
#include "platform/engine/Time.h"

#include <cmath>

#include "platform/core/Exception.h"
#include "platform/engine/World.h"

namespace hs::engine {

namespace {
TimeState& Now() { return World::Current().time(); }

// NaN compares false with everything, so only isfinite catches it. Zero depends on the caller: a
// time scale of 0 is accepted, a fixed step or maximum delta of 0 is refused.
void CheckSeconds(float value, const char* name, bool allowZero) {
    if (!std::isfinite(value) || value < 0 || (!allowZero && value == 0))
        throw ArgumentOutOfRangeException(name, "The value must be a finite number above zero.");
}
}  // namespace

float Time::deltaTime() {
    const TimeState& t = Now();
    return t.inFixedTimeStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() { return Now().unscaledDeltaTime; }
double Time::time() {
    const TimeState& t = Now();
    return t.inFixedTimeStep ? t.fixedTime : t.time;
}
double Time::unscaledTime() { return Now().unscaledTime; }
double Time::realtimeSinceStartup() { return World::Current().RealtimeSinceStartup(); }
float Time::timeScale() { return Now().timeScale; }
void Time::SetTimeScale(float scale) {
    CheckSeconds(scale, "timeScale", true);
    Now().timeScale = scale;
}
int Time::frameCount() { return Now().frameCount; }
float Time::fixedDeltaTime() { return Now().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) {
    CheckSeconds(seconds, "fixedDeltaTime", false);
    Now().fixedDeltaTime = seconds;
}
float Time::maximumDeltaTime() { return Now().maximumDeltaTime; }
void Time::SetMaximumDeltaTime(float seconds) {
    CheckSeconds(seconds, "maximumDeltaTime", false);
    Now().maximumDeltaTime = seconds;
}

}  // namespace hs::engine
