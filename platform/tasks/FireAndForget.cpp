/*
 * Hooks a logger onto the end of a task that nobody awaits, so that its fault still gets reported.
 */
#include "platform/tasks/FireAndForget.h"

#include <memory>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"

namespace hs::tasks {

void FireAndForget(const TaskBase& task, std::string context) {
    if (!task.IsValid()) throw ArgumentNullException("task");
    const auto& state = TaskAccess::StateOf(task);
    // Weak, since a callback held by the very state it reads would otherwise keep that state
    // alive.
    std::weak_ptr<detail::StateBase> weak = state;
    state->OnEnd([weak, context = std::move(context)] {
        auto ended = weak.lock();
        if (!ended || ended->Status() != TaskStatus::Faulted) return;
        ended->MarkObserved();
        const auto& error = ended->Error();
        Log::Error(context + ": " + ExceptionTypeName(error) + ": " + ExceptionMessage(error));
    });
}

}  // namespace hs::tasks
