/*
 * Finds the room's networked state and passes a private room's code to the label, the clipboard
 * and a toast. Start launches a coroutine that waits for the state, and a lobby reset runs the
 * same display step again. SetRoomId stores the code in currentRoomId, which RefreshText and the
 * clipboard copy both read, so a language change can redraw the label without asking the room
 * again.
 */
#include "match/LobbyManager.h"

#include "foundation/GameText.h"
#include "foundation/ToastManager.h"
#include "platform/core/Log.h"
#include "platform/engine/World.h"
#include "platform/locale/LocalizationSettings.h"
#include "platform/mobile/ClipboardService.h"
#include "rooms/RoomNetworkState.h"

namespace hs {

// Caches the object only once it is spawned, so an unspawned one is searched for again on the next
// call and callers get null meanwhile.
RoomNetworkState* LobbyManager::RoomState() {
    if (!roomState) {
        auto* found = world().FindObjectOfType<RoomNetworkState>(true);
        if (found && found->IsSpawned()) roomState = found;
    }
    return roomState.Get();
}

engine::Coroutine LobbyManager::ShowRoomWhenKnown() {
    co_await engine::WaitUntil([this] { return RoomState() != nullptr; });
    RoomNetworkState* room = RoomState();
    Log::Info("Room name: " + room->RoomName());
    Log::Info("Max players: " + std::to_string(room->MaxPlayers()));
    Log::Info(std::string("Is public: ") + (room->IsPublic() ? "True" : "False"));
    ShowPrivateRoomCode();
}

void LobbyManager::ShowPrivateRoomCode() {
    RoomNetworkState* room = RoomState();
    if (!room || room->IsPublic()) return;
    SetRoomId(room->RoomCode());
    if (roomIdPanel) roomIdPanel->SetActive(true);
}

void LobbyManager::GPM_OnLobbyReset() { ShowPrivateRoomCode(); }

void LobbyManager::SetRoomId(const std::string& code) {
    currentRoomId = code;
    RefreshText();
}

// With no code stored yet, a locale change leaves the label as it is.
void LobbyManager::RefreshText() {
    if (roomIdText && !currentRoomId.empty()) roomIdText->SetText(GameText::Get("Lobby_RoomId", currentRoomId));
}

void LobbyManager::CopyRoomIdToClipboard() {
    if (currentRoomId.empty()) return;
    mobile::Clipboard::Of(world()).SetText(currentRoomId);
    // A shareable code shown on screen, not a secret.
    Log::Info(currentRoomId + " copied to clipboard");
    if (ToastManager* toasts = ToastManager::Instance())
        toasts->ShowNormalToast(GameText::Get("Lobby_CopiedToClipboard", currentRoomId));
}

void LobbyManager::OnEnable() {
    engine::Ref<LobbyManager> self(this);
    // The id is kept because OnDisable needs it to remove this same listener.
    localeChanged =
        locale::LocalizationSettings::Of(world()).SelectedLocaleChanged.AddListener([self](const locale::LocalePtr&) {
            if (self) self->RefreshText();
        });
}

void LobbyManager::OnDisable() {
    locale::LocalizationSettings::Of(world()).SelectedLocaleChanged.RemoveListener(localeChanged);
}

}  // namespace hs
