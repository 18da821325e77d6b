/*
 * Rejects an empty list or an empty task handle before the combinators register callbacks on the
 * tasks' states.
 */
#include "platform/tasks/WhenAny.h"

namespace hs::tasks::detail {

void RequireTasks(const std::vector<Task<void>>& tasks) {
    if (tasks.empty()) throw ArgumentException("At least one task is needed.", "tasks");
    for (const auto& task : tasks)
        if (!task.IsValid()) throw ArgumentNullException("tasks", "The tasks include an empty task.");
}

}  // namespace hs::tasks::detail
