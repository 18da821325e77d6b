#include "platform/engine/GameObject.h"

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

namespace hs::engine {

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return World::Current().CreateGameObject(std::move(name), parent);
}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) throw ArgumentOutOfRangeException("layer", "A layer is a number from 0 to 31.");
    layer_ = layer;
}

Scene* GameObject::scene() const {
    const GameObject* go = this;
    while (go->Parent()) go = go->Parent();
    return go->scene_;
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* go = this; go; go = go->Parent())
        if (!go->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool before = activeInHierarchy();
    activeSelf_ = active;
    if (before != activeInHierarchy()) world().ActivationChanged(*this);
}

GameObject* GameObject::Parent() const {
    Transform* parent = transform_ ? transform_->parent() : nullptr;
    return parent ? parent->gameObject() : nullptr;
}

bool GameObject::VisitHierarchy(bool includeInactive, const std::function<bool(const GameObject&)>& visit) const {
    if (!includeInactive && !activeInHierarchy()) return true;
    return VisitFrom(includeInactive, visit);
}

bool GameObject::VisitFrom(bool includeInactive, const std::function<bool(const GameObject&)>& visit) const {
    if (!visit(*this)) return false;
    for (Transform* child : transform_->children_) {
        const GameObject& go = *child->gameObject();
        if ((includeInactive || go.activeSelf_) && !go.VisitFrom(includeInactive, visit)) return false;
    }
    return true;
}

void GameObject::RefuseDuplicate(const std::type_info& type) const {
    Logger::Scope log(world().logger());
    Log::Error("Can't add " + TypeNameOf(type) + " to '" + name_ + "': it allows one per object and one is there already.");
}

void GameObject::Attach(std::unique_ptr<Component> component, int order, std::uint8_t frameHooks) {
    if (Ending()) throw MissingObjectException("A component cannot be added to a destroyed object.");
    world().AttachComponent(*this, std::move(component), order, frameHooks);
}

}  // namespace hs::engine
