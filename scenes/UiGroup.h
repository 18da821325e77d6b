#pragma once

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/ui/RectTransform.h"

namespace hs {

// An interface object under `parent`: a rectangle, shown or hidden.
inline engine::GameObject* UiGroup(engine::GameObject& parent, const std::string& name, bool active = true) {
    engine::GameObject* go = engine::World::Current().CreateGameObject(name, parent.transform());
    go->AddComponent<ui::RectTransform>();
    go->SetActive(active);
    return go;
}

}  // namespace hs
