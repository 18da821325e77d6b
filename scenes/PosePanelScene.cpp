/*
 * Fills the pose panel with one button per pose and connects each to two receivers: the panel, for
 * the local character, and a forwarder, for the peers. The loop counter serves as the button's
 * name, its place in the list and the pose it sends, so these always agree.
 */
#include "scenes/PosePanelScene.h"

#include <string>

#include "camouflage/NetworkPoseButtonForwarder.h"
#include "platform/engine/Ref.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "player/PosesUI.h"
#include "scenes/UiGroup.h"

namespace hs {

void PosePanelScene::Build(engine::GameObject& poseUI, int poseCount) {
    auto* panel = poseUI.AddComponent<PosesUI>();
    panel->selectedColor = Color::white;
    panel->normalColor = Color::gray;
    // The click handler keeps Refs and tests them on each click, so a panel or forwarder that is
    // gone is skipped.
    engine::Ref<PosesUI> ui(panel);
    for (int k = 0; k < poseCount; ++k) {
        engine::GameObject* button = UiGroup(poseUI, ButtonPrefix + std::to_string(k));
        PosesUI::Button entry;
        entry.selected = button->AddComponent<ui::Image>();
        entry.outline = UiGroup(*button, "Outline", false);
        panel->buttons.push_back(entry);
        auto* forwarder = button->AddComponent<NetworkPoseButtonForwarder>();
        forwarder->poseIndex = k;
        engine::Ref<NetworkPoseButtonForwarder> forward(forwarder);
        // The local character first (its head-room check and the panel's
        // answer), then every peer.
        button->AddComponent<ui::Button>()->onClick.AddListener([ui, forward, k] {
            if (PosesUI* p = ui.Get()) p->SetPose(k);
            if (NetworkPoseButtonForwarder* f = forward.Get()) f->ForwardPose();
        });
    }
    // Called once all buttons are listed. Their indices start at 0, so -1 stands for none of them.
    panel->SelectUIPose(-1);
}

}  // namespace hs
