#include "platform/engine/Transform.h"

#include <algorithm>

#include "platform/core/Exception.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/World.h"

namespace hs::engine {

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) throw ArgumentOutOfRangeException("index");
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (parent_) {
        auto& s = parent_->children_;
        return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
    }
    auto& roots = gameObject()->scene()->roots_;
    return static_cast<int>(std::find(roots.begin(), roots.end(), gameObject()) - roots.begin());
}

namespace {
template <typename T>
void MoveTo(std::vector<T*>& list, T* item, int index) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, item);
}
}  // namespace

void Transform::SetSiblingIndex(int index) {
    if (parent_) MoveTo(parent_->children_, this, index);
    else MoveTo(gameObject()->scene()->roots_, gameObject(), index);
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(parent_ ? parent_->childCount() : gameObject()->scene()->rootCount());
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

void Transform::SetParent(Transform* parent) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(this))
        throw ArgumentException("A transform cannot be parented to itself or to one of its children.", "parent");
    GameObject& go = *gameObject();
    bool wasActive = go.activeInHierarchy();
    Scene* scene = go.scene();
    Unlink();
    parent_ = parent;
    if (parent) parent->children_.push_back(this);
    else world().AddRoot(*scene, go);
    if (wasActive != go.activeInHierarchy()) world().ActivationChanged(go);
}

void Transform::Unlink() {
    if (parent_) std::erase(parent_->children_, this);
    else world().RemoveRoot(*gameObject());
    parent_ = nullptr;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (current && !path.empty()) {
        auto slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (Transform* child : current->children_)
            if (child->name() == step) {
                next = child;
                break;
            }
        current = next;
    }
    return current == this ? nullptr : const_cast<Transform*>(current);
}

}  // namespace hs::engine
