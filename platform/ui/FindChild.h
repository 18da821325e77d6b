#pragma once

#include <string_view>

#include "platform/engine/Transform.h"

namespace hs::ui {

// The first descendant of `root` (depth first, children in sibling order,
// inactive ones included, `root` itself excluded) named `name`, ignoring
// case unless told otherwise. nullptr when none is.
engine::Transform* FindChildByName(const engine::Transform& root, std::string_view name, bool ignoreCase = true);

// The same, answering a component of type T on that descendant.
template <typename T>
T* FindChildComponent(const engine::Transform& root, std::string_view name, bool ignoreCase = true) {
    engine::Transform* child = FindChildByName(root, name, ignoreCase);
    return child ? child->gameObject()->GetComponent<T>() : nullptr;
}

}  // namespace hs::ui
