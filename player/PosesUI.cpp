/*
 * Keeps the highlighted pose button in step with a pose handler that may be replaced or destroyed
 * while a request is pending. SetPose starts a coroutine that passes the index on, waits until the
 * handler has tried it, then highlights the button or shows the error toast. A reset event from
 * the handler clears the highlight, and Unbind drops that listener before a rebind or on
 * destruction.
 */
#include "player/PosesUI.h"

#include "foundation/GameText.h"
#include "foundation/ToastManager.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace hs {

void PosesUI::OnDestroy() { Unbind(); }

void PosesUI::Unbind() {
    if (PosesHandler* old = posesHandler.Get()) old->onPoseReset.RemoveListener(resetListener_);
    resetListener_ = {};
}

void PosesUI::InitPosesHandler(PosesHandler* handler) {
    Log::Info("Poses UI set");
    // Unbinding comes before the assignment, since the listener has to be removed from the old
    // handler.
    Unbind();
    posesHandler = handler;
    SelectUIPose(-1);
    if (handler) {
        engine::Ref<PosesUI> self(this);
        resetListener_ = handler->onPoseReset.AddListener([self] {
            if (PosesUI* ui = self.Get()) ui->SelectUIPose(-1);
        });
    }
}

void PosesUI::SelectUIPose(int index) {
    // An index that matches no button, such as -1, switches every button off.
    for (std::size_t j = 0; j < buttons.size(); ++j) {
        const bool chosen = static_cast<int>(j) == index;
        if (ui::Image* image = buttons[j].selected.Get()) image->SetColor(chosen ? selectedColor : normalColor);
        if (engine::GameObject* outline = buttons[j].outline.Get()) outline->SetActive(chosen);
    }
    selectedPose_ = index;
}

void PosesUI::SetPose(int index) {
    if (!posesHandler) {
        Log::Warning("PosesUI: no poses handler is bound; the pose is ignored.");
        return;
    }
    StartCoroutine(PoseRequest(index));
}

engine::Coroutine PosesUI::PoseRequest(int index) {
    // The local reference keeps this request on the handler it started with, even if the panel is
    // rebound during the wait.
    engine::Ref<PosesHandler> handler = posesHandler;
    if (!handler) co_return;
    handler->SetPose(index);
    while (handler && !handler->TriedToSetPose()) co_yield nullptr;
    // The wait also ends when the handler is gone, so there may be no result to read.
    if (!handler) co_return;
    if (handler->AppliedCorrectPose()) {
        Log::Info(Format("Pose Index: {0}", index));
        SelectUIPose(index);
    } else {
        Log::Info("Cant Stand Dont Apply This Pose !");
        ShowCantStandHere();
    }
}

void PosesUI::ShowCantStandHere() {
    if (ToastManager* toasts = ToastManager::Instance()) toasts->ShowToastError(GameText::Get("Player_CantStandHere"));
}

}  // namespace hs
