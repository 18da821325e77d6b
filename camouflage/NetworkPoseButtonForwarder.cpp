/*
 * Sends a pose button's encoded index as a slot request to the local player's pose sync, or only
 * logs a warning when none is found.
 */
#include "camouflage/NetworkPoseButtonForwarder.h"

#include "camouflage/NetworkPoseSync.h"
#include "platform/core/Log.h"

namespace hs {

void NetworkPoseButtonForwarder::ForwardPose() {
    NetworkPoseSync* sync = nullptr;
    if (!NetworkPoseSync::TryGetLocal(sync)) {
        Log::Warning("No local NetworkPoseSync was found for this pose button.");
        return;
    }
    sync->RequestPoseSlot(NetworkPoseSync::EncodePoseIndex(poseIndex));
}

}  // namespace hs
