/*
 * Shows and hides the stay-or-leave prompt and carries out the answer. Awake saves the label's
 * text before anything overwrites it, and ShowPostGameStayPrompt falls back on that copy when no
 * post-game text is set. Both answers hide the prompt; leaving then goes through the gameplay
 * manager.
 */
#include "match/RoomGuardHandler.h"

#include "match/GameplayManager.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/World.h"

namespace hs {

ui::Label* RoomGuardHandler::ResolvePromptText() {
    if (promptText) return promptText.Get();
    if (!roomGuardUI) return nullptr;
    const std::vector<ui::Label*> labels = roomGuardUI->GetComponentsInChildren<ui::Label>(true);
    for (ui::Label* label : labels) {
        const std::string text = Text::Trim(label->text());
        if (text.empty() || Text::EqualsIgnoreCase(text, "Yes") || Text::EqualsIgnoreCase(text, "No")) continue;
        promptText = label;
        return label;
    }
    // Not stored in promptText, so a later call searches again and can still find a real question
    // once its label has text.
    return labels.empty() ? nullptr : labels.front();
}

void RoomGuardHandler::Awake() {
    if (ui::Label* label = ResolvePromptText()) {
        originalPromptText = label->text();
        hasOriginalPromptText = !Text::IsNullOrWhiteSpace(originalPromptText);
    }
    ShowUi(false);
}

void RoomGuardHandler::ShowUi(bool show) {
    if (roomGuardUI) roomGuardUI->SetActive(show);
}

void RoomGuardHandler::ShowPostGameStayPrompt() {
    if (ui::Label* label = ResolvePromptText()) {
        if (!Text::IsNullOrWhiteSpace(postGamePromptText)) label->SetText(postGamePromptText);
        else if (hasOriginalPromptText) label->SetText(originalPromptText);
    }
    ShowUi(true);
}

void RoomGuardHandler::LeaveRoom() {
    Log::Info("Leaving the room...");
    ShowUi(false);
    // Looked up on the first leave if the scene left it unset; without a manager the prompt just
    // closes.
    if (!gameplayManager) gameplayManager = world().FindObjectOfType<GameplayManager>(true);
    if (gameplayManager) gameplayManager->LeaveRoomAndLoadMainMenu();
}

void RoomGuardHandler::KeepPlaying() {
    Log::Info("Continuing to play...");
    ShowUi(false);
}

}  // namespace hs
