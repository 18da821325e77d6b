/*
 * Stateless entry points for scene loading. A scene is named by string or by build index and comes
 * back as a Scene pointer or as a shared AsyncOperation, with Single as the default mode. Adding a
 * loaded listener returns the int that removal takes.
 */
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/engine/Scene.h"

namespace hs::engine {

// The current World's scenes, for game code (see World for the rules).
class SceneManager {
public:
    static Scene* LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    static Scene* LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static Scene& GetActiveScene();
    static int AddSceneLoadedListener(std::function<void(Scene&, LoadSceneMode)> listener);
    static void RemoveSceneLoadedListener(int id);
};

}  // namespace hs::engine
