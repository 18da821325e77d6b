/*
 * Runs a single coroutine from Start that holds the menu back until a flag in the player prefs is
 * dealt with; without the flag the menu loads at once.
 */
#include "frontend/RefreshScene.h"

#include "frontend/MainMenuManager.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "rooms/PhotonFirebaseAuthService.h"

namespace hs {

void RefreshScene::Start() { StartCoroutine(RefreshRoutine()); }

engine::Coroutine RefreshScene::RefreshRoutine() {
    engine::PlayerPrefs& prefs = world().playerPrefs();
    if (prefs.GetInt(MainMenuManager::AccountDeleteReloadKey, 0) == 1) {
        while (true) {
            // Polling the task leaves a failure as a state to test, so the loop can log it and try
            // again.
            tasks::Task<void> renewal = PhotonFirebaseAuthService::ReinitializeAnonymousSessionAsync();
            while (!renewal.IsCompleted()) co_yield nullptr;
            if (renewal.IsCompletedSuccessfully()) break;
            if (renewal.IsCanceled())
                Log::Warning("Anonymous session re-initialization was canceled.");
            else
                Log::Exception(renewal.Exception(), "Anonymous session re-initialization");
            co_await engine::WaitForSecondsRealtime(ReinitializeRetryDelaySeconds);
        }
        // Cleared only after a successful renewal: quitting during the retries keeps the flag for
        // the next run of this scene.
        prefs.DeleteKey(MainMenuManager::AccountDeleteReloadKey);
        prefs.Save();
    }
    engine::SceneManager::LoadScene(MainMenuSceneName);
}

}  // namespace hs
