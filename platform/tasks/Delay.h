#pragma once

#include <chrono>

#include "platform/tasks/CancellationToken.h"
#include "platform/tasks/Task.h"

namespace hs::tasks {

// A task that completes after `delay` of real time on the current World's
// clock, checked in its continuation phase. Cancelled (TaskCanceledException)
// when `token` is, before or during the wait. A zero delay is already
// complete; a negative one throws ArgumentOutOfRangeException. Throws
// InvalidOperationException without a current scheduler.
Task<void> Delay(std::chrono::microseconds delay, CancellationToken token = {});
Task<void> Delay(int milliseconds, CancellationToken token = {});
// Seconds are spelled out: Delay(0.5) would otherwise mean 0 ms.
Task<void> Delay(double, CancellationToken = {}) = delete;
Task<void> DelaySeconds(double seconds, CancellationToken token = {});

// As Delay, in scaled game time (stops while the time scale is zero).
Task<void> DelayScaled(double seconds, CancellationToken token = {});

// Completes in the next frame's continuation phase, never in this one.
Task<void> NextFrame();

}  // namespace hs::tasks
