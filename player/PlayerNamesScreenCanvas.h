#pragma once

#include <memory>
#include <vector>

#include "platform/camera/Camera.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/ui/Canvas.h"
#include "player/PlayerNameScreenUI.h"

namespace hs {

// The room scene's one canvas of name plates: makes a plate per player
// object on request and gives every plate the local camera whenever that
// camera changes.
class PlayerNamesScreenCanvas final : public engine::Behaviour {
public:
    engine::Ref<ui::Canvas> canvas;
    // The plate template; its root carries a PlayerNameScreenUI.
    std::shared_ptr<const engine::ObjectTemplate> playerNamePrefab;

    static PlayerNamesScreenCanvas* Instance();

    PlayerNameScreenUI* CreateNameUI(engine::Transform* anchor);
    // The local player's rendering camera, or null.
    camera::Camera* ResolveCamera() const;
    const std::vector<engine::Ref<PlayerNameScreenUI>>& Nameplates() const { return nameplates; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnLocalCameraChanged();

    std::vector<engine::Ref<PlayerNameScreenUI>> nameplates;
    engine::ListenerId cameraListener;
    bool registered = false;
};

}  // namespace hs
