#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "services/ServerStateReceiver.h"

namespace hs {

// The main menu's side of the remote configuration: the more-games button
// and the featured tile follow the promotion switch, and the update popup
// offers the store page. It also sets the app-wide logging switch.
class GameSettingsSLN : public ServerStateReceiver {
public:
    engine::Ref<engine::GameObject> MoreGamesBtn;
    engine::Ref<engine::GameObject> UpdatePanel;
    bool showDebugLogs = true;

    void ApplyServerState() override;
    void ShowUpdatePopup() override;
    void OnClick_Later();
    void OnClick_Update();

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace hs
