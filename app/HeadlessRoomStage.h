#pragma once

#include <functional>
#include <string>
#include <vector>

namespace hs {

class FusionRoomFlow;
namespace engine {
class World;
}
namespace net {
class LocalCloud;
}

// What a scenario of the headless room acts on: its phones (peer 0 is the
// host), the cloud between them and the Sim's clock.
class HeadlessRoomStage {
public:
    virtual ~HeadlessRoomStage() = default;

    virtual int PeerCount() const = 0;
    virtual const std::string& Name(int peer) const = 0;
    virtual engine::World& World(int peer) = 0;
    // The peer's live room flow; a WorldScope of its World is current while
    // `f` runs.
    virtual void In(int peer, const std::function<void(FusionRoomFlow&)>& f) = 0;
    virtual bool InRoom(int peer) const = 0;
    virtual void SetInRoom(int peer, bool inRoom) = 0;
    virtual net::LocalCloud& Cloud() = 0;
    virtual double Now() = 0;

    virtual void Say(int peer, const std::string& what) = 0;
    // Why the run fails, on the job's output.
    virtual void Report(const std::string& why) = 0;
    // Steps until `done`; false, with the reason printed, after `timeout` s.
    virtual bool RunUntil(const std::function<bool()>& done, const std::string& what, double timeout) = 0;
    virtual void Settle(double seconds) = 0;
    // The app goes to the background, is killed and opened again on the
    // same data directory and signed-in account; its main menu is loading.
    virtual void Restart(int peer) = 0;
    virtual bool BackInMainMenu(int peer) = 0;
    // The texts of the toasts the peer has shown, in order.
    virtual const std::vector<std::string>& Toasts(int peer) const = 0;
    // Leaves by choice and waits for the main menu.
    virtual bool Leave(int peer) = 0;
};

}  // namespace hs
