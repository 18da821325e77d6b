#pragma once

#include <string_view>
#include <vector>

#include "platform/engine/Component.h"

namespace hs::engine {

// Place of an object in its hierarchy: parent, children in sibling order.
class Transform final : public Component {
public:
    Transform* parent() const { return parent_; }
    Transform* root();
    int childCount() const { return static_cast<int>(children_.size()); }
    // Throws ArgumentOutOfRangeException for a bad index.
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* other) const;

    // Moves this object under `parent` (nullptr: to the root of its scene).
    // A parent in its own subtree is refused with ArgumentException.
    void SetParent(Transform* parent);

    // A descendant by path of names ("a/b"), each step a direct child with
    // exactly that name, inactive ones included. nullptr when missing.
    Transform* Find(std::string_view path) const;

private:
    friend class World;
    friend class GameObject;

    void Unlink();

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace hs::engine
