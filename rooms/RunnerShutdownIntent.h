#pragma once

#include <string>

namespace hs {

// Why a runner shutdown was asked for; recorded by the runner life cycle.
enum class RunnerShutdownIntent : int {
    Normal = 0,
    Reconnect = 1,
    Destroy = 2,
};

std::string ToString(RunnerShutdownIntent intent);

}  // namespace hs
