#pragma once

#include <memory>
#include <vector>

#include "platform/paint/CommandDecal.h"

namespace hs::paint {

// Spare commands of the current World, so strokes reuse their storage.
class CommandPool {
public:
    static constexpr std::size_t kMaxSpare = 64;

    // A command with every field at its default.
    static std::unique_ptr<CommandDecal> Take();
    // Back to the pool (null is ignored).
    static void Return(std::unique_ptr<CommandDecal> command);
    static int SpareCount();

private:
    std::vector<std::unique_ptr<CommandDecal>> spare_;
    static CommandPool& Current();
};

}  // namespace hs::paint
