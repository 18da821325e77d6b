#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "frontend/UserNameManager.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/tasks/Task.h"
#include "platform/ui/Label.h"

namespace hs {

// What the account's reload shuts down first: the runner of the World's
// room flow facade.
class IAccountReloadNetwork {
public:
    virtual ~IAccountReloadNetwork() = default;
    // The facade's runner shutdown (keeping no reconnect record), or none
    // without a facade.
    virtual std::optional<tasks::Task<void>> ShutdownRunner() = 0;
};

// The main menu: picks the first panel (terms, welcome, or the main panel),
// swaps the main panel with the room panels, lays settings over whatever is
// shown, opens the web pages and the store page, shares the app, and deletes
// the player's account, after which the app starts over as on its first
// launch (through the "Refresh" scene).
class MainMenuManager : public engine::Behaviour {
public:
    static constexpr std::string_view AccountDeleteReloadKey = "ReloadAgain";
    static constexpr float AccountDeletionRunnerShutdownTimeoutSeconds = 5;
    static constexpr std::string_view TermsKey = "Terms";
    static constexpr std::string_view RefreshSceneName = "Refresh";
    static constexpr std::string_view ShareMessage = "Hey, Check this App!,\n";
    // Shown as they stand in every language.
    static constexpr std::string_view AccountDeletedText = "Account deleted successfully.";
    static constexpr std::string_view AccountDeletionFailedText = "Failed to delete account. Please try again later.";

    engine::Ref<engine::GameObject> m_MainPanel;
    engine::Ref<engine::GameObject> m_CreateRoomPanel;
    engine::Ref<engine::GameObject> m_JoinRoomPanel;
    engine::Ref<engine::GameObject> m_SettingsPanel;
    engine::Ref<engine::GameObject> m_TermsPanel;
    // Taken from the menu's own object when not set.
    engine::Ref<UserNameManager> m_UserNameManager;
    engine::Ref<ui::Label> Title_GameVersion;
    // The game's legal pages (scene data).
    std::string privacyPolicyUrl;
    std::string termsOfServiceUrl;
    // Where the reload shuts the network down (none: the World's facade).
    IAccountReloadNetwork* reloadNetwork = nullptr;

    // The menu last created in the current World (none once it is gone).
    static MainMenuManager* Instance();

    void OpenSettingsPanel();
    void CloseSettingsPanel();
    void Open_CreateRoom();
    void Close_CreateRoom();
    void Open_JoinRoom();
    void Close_JoinRoom();
    void OnClick_Agree();
    void PrivacyPolicy();
    void TermsOfService();
    void DeletePlayerAccount();
    void ClearDontDestroyOnLoadScene();
    void Debug_GoLobby();
    static void Rate();
    static void Share();

    // The account is gone and the app is on its way to the "Refresh" scene.
    bool IsReloading() const { return reloadRoutine.IsRunning(); }

protected:
    void Awake() override;
    void Start() override;

private:
    void ShowStartupPanel();
    void HideStartupPanels();
    void ShowMainPanel();
    engine::Coroutine DeleteAccountRoutine();
    engine::Coroutine ReloadRoutine();
    static void DestroyPersistentNetworkObjects();
    static void SetActive(const engine::Ref<engine::GameObject>& panel, bool active);

    engine::CoroutineHandle deletionRoutine;
    engine::CoroutineHandle reloadRoutine;
};

}  // namespace hs
