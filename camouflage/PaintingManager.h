#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Ref.h"
#include "platform/paint/HitScreen.h"

namespace hs {

class GameplayManager;

// Gives the screen painter the local player's camera once that player
// exists, and again whenever the player object is replaced (a resume
// brings a new one), so painting always looks through the player's eyes.
class PaintingManager final : public engine::Behaviour {
public:
    engine::Ref<paint::HitScreen> cwHitScreen;
    // The room's match state; found in the scene when not set.
    engine::Ref<GameplayManager> gameplayManager;

    void SetCameraForCwHitScreen();

protected:
    void Start() override;

private:
    engine::Coroutine FollowLocalPlayerCamera();
    GameplayManager* Gameplay();
};

}  // namespace hs
