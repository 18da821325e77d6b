/*
 * Puts the promotion switch on the menu's objects and drives the update panel. Awake registers the
 * component with Show, so later configuration results reach it.
 */
#include "services/GameSettingsSLN.h"

#include "platform/core/Log.h"
#include "platform/engine/World.h"
#include "services/Apps_Images.h"
#include "services/GameLink.h"
#include "services/LinkOpener.h"
#include "services/Show.h"

namespace hs {

void GameSettingsSLN::Awake() {
    world().logger().enabled = showDebugLogs;
    Show::RegisterReceiver(this);
}

// The configuration may have arrived before this menu existed, so the values Show holds by now are
// applied once here.
void GameSettingsSLN::Start() { ApplyServerState(); }

void GameSettingsSLN::ApplyServerState() {
    bool featured = Show::Values().Show_Featured;
    if (engine::GameObject* tile = Apps_Images::FeaturedGame()) tile->SetActive(featured);
    if (MoreGamesBtn) MoreGamesBtn->SetActive(featured);
}

void GameSettingsSLN::ShowUpdatePopup() {
    if (UpdatePanel) UpdatePanel->SetActive(true);
}

void GameSettingsSLN::OnClick_Later() {
    if (UpdatePanel) UpdatePanel->SetActive(false);
}

void GameSettingsSLN::OnClick_Update() { LinkOpener::Open(GameLink::Get()); }

}  // namespace hs
