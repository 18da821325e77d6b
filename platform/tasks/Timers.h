#pragma once

#include <chrono>
#include <functional>

#include "platform/tasks/Scheduler.h"

namespace hs::tasks::detail {

enum class TimerClock { Real, Scaled };

// Calls `fire` in the scheduler's continuation phase once `delay` has passed
// on the chosen clock (real time from the World's clock, or scaled game
// time). Returns a function that stops the timer; calling it after the timer
// fired or the scheduler went away does nothing.
std::function<void()> StartTimer(Scheduler& scheduler, TimerClock clock, std::chrono::microseconds delay,
                                 std::function<void()> fire);

}  // namespace hs::tasks::detail
