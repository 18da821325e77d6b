#pragma once

#include <string>

#include "platform/tasks/Task.h"

namespace hs::tasks {

// Lets `task` run on with nobody awaiting it. If it faults, the fault is
// logged once as an error, "<context>: <type>: <message>", and goes no
// further. A cancellation is not a failure and is not logged.
void FireAndForget(const TaskBase& task, std::string context);

}  // namespace hs::tasks
