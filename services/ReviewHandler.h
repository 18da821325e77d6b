#pragma once

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Coroutine.h"

namespace hs {

// Asks the store for its in-app review dialog, one flow at a time. The
// store decides whether the dialog shows; failures are only logged. A
// handler is made on demand when no scene holds one, and kept.
class ReviewHandler : public engine::Behaviour {
public:
    static constexpr double RoutineDelaySeconds = 1;

    // The round result calls it after the player's first completed game.
    static void RequestReviewIfAvailable();
    // What the round result reports when a game ends: the count of
    // completed games before this one. The first completed game asks.
    static void OnGameCompleted(int completedGamesBefore);
    void RequestReview();
    // RequestReview after 1 s of game time.
    void RequestReviewRoutine();
    // Written even while the app's logging is off; the switch is left as it was.
    static void LogReviewDebug(const std::string& message);

    bool IsRequestingReview() const { return _isRequestingReview; }

private:
    engine::Coroutine Flow();
    engine::Coroutine Delayed();

    bool _isRequestingReview = false;
};

}  // namespace hs
