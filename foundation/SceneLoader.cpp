/*
 * Requests asynchronous scene loads by name, so the calling scene is still loaded when either
 * method returns.
 */
#include "foundation/SceneLoader.h"

#include "platform/engine/SceneManager.h"

namespace hs {

void SceneLoader::LoadMainMenu() { engine::SceneManager::LoadSceneAsync(MAIN_MENU); }

void SceneLoader::LoadPlayground() { engine::SceneManager::LoadSceneAsync(PLAYGROUND); }

}  // namespace hs
