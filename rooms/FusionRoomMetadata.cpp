/*
 * Resets the room description by assigning a freshly constructed one over it.
 */
#include "rooms/FusionRoomMetadata.h"

namespace hs {

void FusionRoomMetadata::Reset() { *this = FusionRoomMetadata(); }

}  // namespace hs
