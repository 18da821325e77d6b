#pragma once

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Label.h"

namespace hs {

class GameplayManager;

// The "stay or leave" prompt every player (spectators excepted) gets after
// a match has returned to the lobby.
class RoomGuardHandler final : public engine::Behaviour {
public:
    engine::Ref<GameplayManager> gameplayManager;
    engine::Ref<engine::GameObject> roomGuardUI;
    engine::Ref<ui::Label> promptText;
    std::string postGamePromptText = "Continue Playing?";

    void ShowPostGameStayPrompt();
    void LeaveRoom();
    void KeepPlaying();

    // The question's element: the configured one, else the first text under
    // the prompt that is not a blank, "Yes" or "No" (kept), else the first
    // text at all (this time only).
    ui::Label* ResolvePromptText();

protected:
    void Awake() override;

private:
    void ShowUi(bool show);

    std::string originalPromptText;
    bool hasOriginalPromptText = false;
};

}  // namespace hs
