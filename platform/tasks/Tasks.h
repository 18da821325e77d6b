#pragma once

// Everything game code needs to write asynchronous flows.
#include "platform/tasks/AsyncGate.h"
#include "platform/tasks/CancellationToken.h"
#include "platform/tasks/CancellationTokenSource.h"
#include "platform/tasks/Delay.h"
#include "platform/tasks/FireAndForget.h"
#include "platform/tasks/Scheduler.h"
#include "platform/tasks/Task.h"
#include "platform/tasks/TaskCompletionSource.h"
#include "platform/tasks/WhenAny.h"
#include "platform/tasks/WithTimeout.h"
