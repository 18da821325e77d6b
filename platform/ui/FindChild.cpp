/*
 * Searches a transform's descendants by name, recursing through each child's subtree.
 */
#include "platform/ui/FindChild.h"

#include "platform/core/Text.h"

namespace hs::ui {

engine::Transform* FindChildByName(const engine::Transform& root, std::string_view name, bool ignoreCase) {
    for (int i = 0; i < root.childCount(); ++i) {
        engine::Transform* child = root.GetChild(i);
        const std::string& childName = child->gameObject()->name();
        if (ignoreCase ? Text::EqualsIgnoreCase(childName, name) : childName == name) return child;
        // Searched before the next sibling: a match nested under the first child beats a second
        // child of that name.
        if (engine::Transform* found = FindChildByName(*child, name, ignoreCase)) return found;
    }
    return nullptr;
}

}  // namespace hs::ui
