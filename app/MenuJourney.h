#pragma once

#include <functional>
#include <string>

#include "platform/engine/Ref.h"
#include "platform/engine/World.h"

namespace hs {

class CreateRoomPanelHandler;
class JoinRoomPanelHandler;

// One phone's way through the main menu into a room, as its player goes:
// the create-room panel (name, players, privacy, then create behind the
// rewarded ad), the join-by-code field, or the public room list. It says
// each menu state the phone passes through.
class MenuJourney {
public:
    using Say = std::function<void(const std::string&)>;
    enum class Outcome { Pending, InRoom, Failed };

    MenuJourney() = default;
    MenuJourney(engine::World& world, Say say) : world_(&world), say_(std::move(say)) {}

    // Past the splash screen, the terms (agreed) and the welcome panel
    // (the saved name typed in again) to the main panel, one step a call;
    // true once the main panel shows and the network is ready.
    bool ToMainPanel(const std::string& userName);

    // --- The host.
    // The main panel's create button (its join-by-code field is there too).
    void OpenCreatePanel();
    // True once the panel has had its first frame and the rewarded ad is loaded.
    bool ReadyToCreate() const;
    void CreateRoom(const std::string& roomName, int maxPlayers, bool isPublic);

    // --- A joining player.
    // On the create panel, which the player opened a frame before.
    void JoinByCode(const std::string& code);
    // The main panel's join button.
    void OpenRoomList();
    // True when the list shows a row named `roomName` (with its spectate
    // face, when asked for).
    bool ListShows(const std::string& roomName, bool toSpectate = false);
    void TapRoom(const std::string& roomName);

    // Where the last create or join went.
    Outcome Result();

    // Each frame: says what changed on the panels the phone looks at.
    void Observe();

private:
    CreateRoomPanelHandler* CreatePanel() const;
    JoinRoomPanelHandler* ListPanel() const;
    // Taps the main panel's button named so; false when the main panel is not shown.
    bool TapMainPanelButton(const char* name);
    std::string MenuState() const;
    void Tap(engine::GameObject* target);

    engine::World* world_ = nullptr;
    Say say_;
    enum class Step { None, Creating, JoiningByCode, JoiningFromList } step_ = Step::None;
    bool startSeen_ = false;
    int createPanelOpenedFrame_ = -1;
    bool adShowing_ = false;
    std::string listStatus_;
    std::string menuState_;
    int rowsSeen_ = -1;
};

}  // namespace hs
