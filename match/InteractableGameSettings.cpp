/*
 * Hides the settings button at spawn and on a lobby reset; in between, looking toggles it only on
 * a spawned object with state authority.
 */
#include "match/InteractableGameSettings.h"

namespace hs {

void InteractableGameSettings::Spawned() {
    if (interactionButton) interactionButton->SetActive(false);
}

void InteractableGameSettings::ShowButton(bool show) {
    if (IsSpawned() && HasStateAuthority() && interactionButton) interactionButton->SetActive(show);
}

void InteractableGameSettings::ResetForLobby() {
    isLocked = false;
    if (interactionButton) interactionButton->SetActive(false);
    if (interactableCollider) interactableCollider->SetEnabled(true);
}

}  // namespace hs
