#pragma once

namespace hs::engine {

// The time of one World, advanced at the start of each of its frames.
struct TimeState {
    float deltaTime = 0;            // scaled, clamped by maximumDeltaTime
    float unscaledDeltaTime = 0;    // real time since the previous frame
    double time = 0;                // scaled seconds since the World started
    double unscaledTime = 0;
    double realtimeSinceStartup = 0;
    double fixedTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int frameCount = 0;
    bool inFixedTimeStep = false;
};

// The current World's time, for game code. Inside FixedUpdate, deltaTime
// is the fixed step and time is the fixed time.
class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static double time();
    static double unscaledTime();
    // Read from the World's clock at the call, not at the frame start.
    static double realtimeSinceStartup();
    static float timeScale();
    // Throws ArgumentOutOfRangeException for a negative or non-finite scale.
    static void SetTimeScale(float scale);
    static int frameCount();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
};

}  // namespace hs::engine
