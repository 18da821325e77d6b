/*
 * Names a shutdown intent for text output; a value outside the enumeration gives empty text.
 */
#include "rooms/RunnerShutdownIntent.h"

namespace hs {

std::string ToString(RunnerShutdownIntent intent) {
    switch (intent) {
        case RunnerShutdownIntent::Normal: return "Normal";
        case RunnerShutdownIntent::Reconnect: return "Reconnect";
        case RunnerShutdownIntent::Destroy: return "Destroy";
    }
    return {};
}

}  // namespace hs
