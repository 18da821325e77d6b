#pragma once

namespace hs {

// What the player object asks of its networked pose (host only): the idle
// pose when players are moved onto a map, and no pose and no paint for a
// new lobby.
class IPlayerPoseSync {
public:
    virtual void ForceIdlePose() = 0;
    virtual void ResetForLobby() = 0;

protected:
    ~IPlayerPoseSync() = default;
};

}  // namespace hs
