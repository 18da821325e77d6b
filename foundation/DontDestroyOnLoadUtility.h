#pragma once

#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace hs {

// What lives in the current World's persistent scene (the objects kept
// across scene loads). The scene is found with a probe object that is
// destroyed at the end of the frame, so the probe is among the roots seen
// in the frame of the call.
class DontDestroyOnLoadUtility {
public:
    static constexpr const char* ProbeName = "__DontDestroyOnLoadProbe__";

    static engine::Scene& GetDontDestroyOnLoadScene();
    static std::vector<engine::GameObject*> GetPersistentRootObjects();
    // Every behaviour under those roots, active or not.
    static std::vector<engine::Behaviour*> GetAllPersistentScripts();

    template <typename T>
    static std::vector<T*> GetPersistentScripts() {
        std::vector<T*> out;
        for (engine::GameObject* root : GetPersistentRootObjects())
            for (T* t : root->GetComponentsInChildren<T>(true)) out.push_back(t);
        return out;
    }
};

}  // namespace hs
