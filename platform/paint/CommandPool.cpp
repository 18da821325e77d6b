/*
 * Recycles commands through a spare list held in the current World's slot: Take pops the one
 * returned last, or allocates when the list is empty.
 */
#include "platform/paint/CommandPool.h"

#include "platform/engine/World.h"

namespace hs::paint {

CommandPool& CommandPool::Current() { return engine::World::Current().Slot<CommandPool>(); }

std::unique_ptr<CommandDecal> CommandPool::Take() {
    CommandPool& pool = Current();
    if (pool.spare_.empty()) return std::make_unique<CommandDecal>();
    std::unique_ptr<CommandDecal> command = std::move(pool.spare_.back());
    pool.spare_.pop_back();
    command->Reset();
    return command;
}

void CommandPool::Return(std::unique_ptr<CommandDecal> command) {
    if (!command) return;
    CommandPool& pool = Current();
    command->Reset();  // drops texture references at once
    // With 64 spares already held, the command stays in the parameter and is destroyed with it.
    if (pool.spare_.size() < kMaxSpare) pool.spare_.push_back(std::move(command));
}

int CommandPool::SpareCount() { return static_cast<int>(Current().spare_.size()); }

}  // namespace hs::paint
