/*
 * Switches the main menu's panels and carries out account deletion. On startup the stored
 * preferences choose one panel: terms first, then the welcome step, then the main panel. Deletion
 * runs as two coroutines: the first removes the signed-in user and signs out, the second shuts
 * down the network, destroys persistent network objects, wipes the preferences and loads the
 * refresh scene. The second starts only after the first has succeeded, because its steps cannot be
 * undone.
 */
#include "frontend/MainMenuManager.h"

#include <memory>
#include <optional>

#include "foundation/AppsFlyerEvents.h"
#include "foundation/DontDestroyOnLoadUtility.h"
#include "foundation/ToastManager.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/mobile/ShareService.h"
#include "platform/net/NetworkRunner.h"
#include "rooms/FirebaseBootstrap.h"
#include "rooms/FusionRoomFlow.h"
#include "services/GameLink.h"
#include "services/LinkOpener.h"

namespace hs {

namespace {

// Kept in a slot of the world rather than in a global, so each world has its own menu.
struct MainMenuInstance {
    engine::Ref<MainMenuManager> menu;
};

// The identity service once the app has started it (no user before that).
std::shared_ptr<mobile::IdentityService> StartedIdentity() {
    if (!FirebaseBootstrap::IsInitialized()) return nullptr;
    return FirebaseBootstrap::EnsureInitializedAsync().Result().Auth;
}

class RoomFlowReloadNetwork final : public IAccountReloadNetwork {
public:
    // An empty result means there is no room flow and so nothing to wait for, which ReloadRoutine
    // treats apart from a pending task.
    std::optional<tasks::Task<void>> ShutdownRunner() override {
        FusionRoomFlow* flow = FusionRoomFlow::Instance();
        if (!flow) return std::nullopt;
        return flow->ShutdownRunner(false, net::ShutdownReason::Ok);
    }
};

IAccountReloadNetwork& DefaultReloadNetwork() {
    static RoomFlowReloadNetwork network;  // stateless: one serves every World
    return network;
}

void Toast(bool success, std::string_view text) {
    ToastManager* toasts = ToastManager::Instance();
    if (!toasts) return;
    if (success)
        toasts->ShowToastSuccess(std::string(text));
    else
        toasts->ShowToastError(std::string(text));
}

}  // namespace

// Looks without creating: with no current world, or no menu registered in it, the answer is null.
MainMenuManager* MainMenuManager::Instance() {
    engine::World* world = engine::World::TryCurrent();
    auto* slot = world ? world->TryGetSlot<MainMenuInstance>() : nullptr;
    return slot ? slot->menu.Get() : nullptr;
}

void MainMenuManager::Awake() {
    world().Slot<MainMenuInstance>().menu = this;
    // Has to come before ShowStartupPanel, which uses the name manager to decide on the welcome
    // step. A reference set in the scene wins over the one on this object.
    if (!m_UserNameManager) m_UserNameManager = GetComponent<UserNameManager>();
    ShowStartupPanel();
}

void MainMenuManager::Start() {
    if (ui::Label* label = Title_GameVersion.Get()) label->SetText("v " + engine::Application::version());
}

void MainMenuManager::HideStartupPanels() {
    for (auto* panel : {&m_MainPanel, &m_CreateRoomPanel, &m_JoinRoomPanel, &m_TermsPanel}) SetActive(*panel, false);
    if (UserNameManager* names = m_UserNameManager.Get()) names->HidePanels();
    SetActive(m_SettingsPanel, false);
}

void MainMenuManager::ShowStartupPanel() {
    // Panels may have been left active in the scene, so all are hidden before one is chosen.
    HideStartupPanels();
    engine::PlayerPrefs& prefs = world().playerPrefs();
    // The presence of the key counts, not its value. With no keys stored the terms open; with only
    // this key the welcome panel opens; with both, the main panel does.
    if (!prefs.HasKey(TermsKey)) {
        SetActive(m_TermsPanel, true);
        return;
    }
    UserNameManager* names = m_UserNameManager.Get();
    // Without a name manager the welcome step is skipped, as nothing could show it.
    if (names && !prefs.HasKey(UserNameManager::WelcomeCompletedKey)) {
        names->OpenWelcomePanel();
        return;
    }
    ShowMainPanel();
}

void MainMenuManager::ShowMainPanel() {
    // The saved name may have changed since the title was last filled in, so it is read again
    // before the panel appears.
    if (UserNameManager* names = m_UserNameManager.Get()) names->RefreshTitleFromSavedUserName();
    SetActive(m_MainPanel, true);
}

void MainMenuManager::OnClick_Agree() {
    SetActive(m_TermsPanel, false);
    engine::PlayerPrefs& prefs = world().playerPrefs();
    // Saved at once, so the terms are not asked again if the app ends during the welcome step.
    prefs.SetInt(TermsKey, 1);
    prefs.Save();
    if (prefs.HasKey(UserNameManager::WelcomeCompletedKey)) {
        ShowMainPanel();
    } else if (UserNameManager* names = m_UserNameManager.Get()) {
        names->OpenWelcomePanel();
    }
}

void MainMenuManager::OpenSettingsPanel() { SetActive(m_SettingsPanel, true); }
void MainMenuManager::CloseSettingsPanel() { SetActive(m_SettingsPanel, false); }

void MainMenuManager::Open_CreateRoom() {
    SetActive(m_MainPanel, false);
    SetActive(m_CreateRoomPanel, true);
}

void MainMenuManager::Close_CreateRoom() {
    SetActive(m_CreateRoomPanel, false);
    SetActive(m_MainPanel, true);
}

void MainMenuManager::Open_JoinRoom() {
    SetActive(m_MainPanel, false);
    SetActive(m_JoinRoomPanel, true);
}

void MainMenuManager::Close_JoinRoom() {
    SetActive(m_JoinRoomPanel, false);
    SetActive(m_MainPanel, true);
}

void MainMenuManager::PrivacyPolicy() { LinkOpener::Open(privacyPolicyUrl); }
void MainMenuManager::TermsOfService() { LinkOpener::Open(termsOfServiceUrl); }

void MainMenuManager::Rate() { LinkOpener::Open(GameLink::Get()); }

void MainMenuManager::Share() {
    Log::Info("Clicked Share App");
    mobile::ShareService* share = mobile::ShareService::Of(engine::World::Current());
    if (!share) {
        Log::Warning("The share sheet is not available.");
        return;
    }
    // The callback uses nothing of this menu, so it does not matter whether the menu still exists
    // when the share sheet closes. A dismissed sheet reports no event.
    share->Share(engine::Application::productName(), std::string(ShareMessage) + GameLink::Get(),
                 [](mobile::ShareResult result) {
                     if (result.Shared) AppsFlyerEvents::ShareCompleted(result.Target);
                 });
}

void MainMenuManager::Debug_GoLobby() {
    // A shortcut past the room flow: only for development builds.
    if (!engine::Application::isDevelopmentBuild()) return;
    engine::SceneManager::LoadScene(1);
}

void MainMenuManager::ClearDontDestroyOnLoadScene() {
    // The named object only leads to its scene, whose root objects are all destroyed; the return
    // ends the search after the first match.
    for (engine::GameObject* marker : world().FindGameObjectsByName("DontDestroyOnLoad")) {
        for (engine::GameObject* root : marker->scene()->GetRootGameObjects()) world().Destroy(root);
        return;
    }
}

void MainMenuManager::DeletePlayerAccount() {
    // One deletion at a time; once it succeeded the app is reloading.
    if (deletionRoutine.IsRunning() || reloadRoutine.IsRunning()) return;
    deletionRoutine = StartCoroutine(DeleteAccountRoutine());
}

engine::Coroutine MainMenuManager::DeleteAccountRoutine() {
    std::shared_ptr<mobile::IdentityService> identity = StartedIdentity();
    std::optional<mobile::IdentityUser> user = identity ? identity->CurrentUser() : std::nullopt;
    // Covers both an identity service that has not started and one with nobody signed in.
    if (!user) {
        Log::Warning("Cannot delete the account: no user is signed in.");
        co_return;
    }
    const std::string userId = user->UserId();
    // The task is polled once a frame, so the game keeps running and the outcome is handled in
    // this coroutine.
    tasks::Task<void> deletion = identity->DeleteUserAsync(userId);
    while (!deletion.IsCompleted()) co_yield nullptr;
    // A cancellation is only logged, while a failure also tells the player. Both leave the
    // preferences and the session untouched, so deletion can be tried again.
    if (deletion.IsCanceled()) {
        Log::Warning("Account deletion was canceled.");
        co_return;
    }
    if (deletion.IsFaulted()) {
        const std::exception_ptr error = deletion.Exception();
        Log::Error(Format("Could not delete account: {0}", ExceptionTypeName(error) + ": " + ExceptionMessage(error)));
        Toast(false, AccountDeletionFailedText);
        co_return;
    }
    identity->SignOut();
    Log::Info("Deleted account " + userId);
    Toast(true, AccountDeletedText);
    // Started before this coroutine ends, so DeletePlayerAccount finds at least one of the two
    // running and cannot slip in between them.
    reloadRoutine = StartCoroutine(ReloadRoutine());
}

engine::Coroutine MainMenuManager::ReloadRoutine() {
    IAccountReloadNetwork& network = reloadNetwork ? *reloadNetwork : DefaultReloadNetwork();
    std::optional<tasks::Task<void>> pending = network.ShutdownRunner();
    if (pending) {
        tasks::Task<void> shutdown = *pending;
        // Unscaled time keeps the limit working even when game time is slowed or paused.
        const double giveUpAt = engine::Time::unscaledTime() + AccountDeletionRunnerShutdownTimeoutSeconds;
        while (!shutdown.IsCompleted() && engine::Time::unscaledTime() < giveUpAt) co_yield nullptr;
        // A timeout or a fault is logged and the reload goes on: the account is already deleted,
        // so stopping here would leave its local data behind.
        if (!shutdown.IsCompleted()) {
            Log::Warning("Runner shutdown timed out during the account deletion reload.");
        } else if (shutdown.IsFaulted()) {
            Log::Exception(shutdown.Exception(), "Runner shutdown during the account deletion reload");
        }
    }
    // Comes after the shutdown wait, so the runner is not destroyed while it is still closing,
    // unless the time ran out.
    DestroyPersistentNetworkObjects();
    // Destroy takes effect later than the call, so a frame passes before the scene is loaded.
    co_yield nullptr;
    engine::PlayerPrefs& prefs = world().playerPrefs();
    prefs.DeleteAll();
    // Must follow DeleteAll, which would erase this mark too. The wipe also removes the terms and
    // welcome keys, so the startup choice begins again at the terms.
    prefs.SetInt(AccountDeleteReloadKey, 1);
    prefs.Save();
    engine::SceneManager::LoadScene(RefreshSceneName);
}

void MainMenuManager::DestroyPersistentNetworkObjects() {
    engine::World& world = engine::World::Current();
    for (engine::GameObject* root : DontDestroyOnLoadUtility::GetPersistentRootObjects()) {
        // The search covers children and, through the true argument, inactive ones. Persistent
        // roots without a room flow or runner are kept.
        const bool network = root->GetComponentInChildren<FusionRoomFlow>(true) != nullptr ||
                             root->GetComponentInChildren<net::NetworkRunner>(true) != nullptr;
        if (network) world.Destroy(root);
    }
}

void MainMenuManager::SetActive(const engine::Ref<engine::GameObject>& panel, bool active) {
    // An unset or destroyed panel is skipped, so a scene may leave panels out.
    if (engine::GameObject* object = panel.Get()) object->SetActive(active);
}

}  // namespace hs
