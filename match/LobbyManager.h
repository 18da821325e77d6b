#pragma once

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/ui/Label.h"

namespace hs {

class RoomNetworkState;

// A private room's code on the lobby screen, shown from the first frame the
// room's state exists and again after every return to the lobby, and copied
// to the clipboard for sharing. A public room shows no code.
class LobbyManager final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> roomIdPanel;
    engine::Ref<ui::Label> roomIdText;

    void GPM_OnLobbyReset();
    void CopyRoomIdToClipboard();
    void SetRoomId(const std::string& code);
    const std::string& CurrentRoomId() const { return currentRoomId; }

protected:
    void Start() override { StartCoroutine(ShowRoomWhenKnown()); }
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Coroutine ShowRoomWhenKnown();
    RoomNetworkState* RoomState();
    void ShowPrivateRoomCode();
    void RefreshText();

    engine::Ref<RoomNetworkState> roomState;
    std::string currentRoomId;
    engine::ListenerId localeChanged;
};

}  // namespace hs
