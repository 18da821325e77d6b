#pragma once

#include <vector>

#include "platform/core/Color.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/ui/Image.h"
#include "player/PosesHandler.h"

namespace hs {

// The pose panel: asks the local character's poses handler for a pose and
// highlights its button, or says the pose does not fit here.
class PosesUI final : public engine::Behaviour {
public:
    struct Button {
        engine::Ref<ui::Image> selected;
        engine::Ref<engine::GameObject> outline;
    };

    engine::Ref<PosesHandler> posesHandler;
    std::vector<Button> buttons;
    Color selectedColor = Color::white;
    Color normalColor = Color::gray;

    void SetPose(int index);
    // -1 clears the selection.
    void SelectUIPose(int index);
    void InitPosesHandler(PosesHandler* handler);
    // The error toast for a pose that does not fit where the character is.
    static void ShowCantStandHere();

    int SelectedPose() const { return selectedPose_; }

protected:
    void OnDestroy() override;

private:
    engine::Coroutine PoseRequest(int index);
    void Unbind();

    engine::ListenerId resetListener_{};
    int selectedPose_ = -1;
};

}  // namespace hs
