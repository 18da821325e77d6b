/*
 * Keeps the state that a hierarchy of objects shares, mainly activity and scene, and the cache
 * behind GetComponent. Activity and scene are stored on every object and pushed down through the
 * children when they change, so reading them needs no climb to the root. Creating objects,
 * attaching components and reacting to a change of activity are handed to the World.
 */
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
    // Setting the same layer again leaves layerEpoch_ alone, so the counter moves only on real
    // changes.
    if (layer_ == layer) return;
    layer_ = layer;
    ++world().layerEpoch_;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool before = activeInHierarchy_;
    activeSelf_ = active;
    UpdateActiveInHierarchy();
    // Under an inactive parent the own flag flips but activeInHierarchy_ stays false, so the World
    // is not told.
    if (before != activeInHierarchy_) world().ActivationChanged(*this);
}

void GameObject::UpdateActiveInHierarchy() {
    const GameObject* parent = Parent();
    const bool now = activeSelf_ && (!parent || parent->activeInHierarchy_);
    // A child depends only on its own flag and this value, so when this value stands the whole
    // subtree does too.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    for (Transform* child : transform_->children_) child->gameObject()->UpdateActiveInHierarchy();
}

GameObject* GameObject::Parent() const {
    // An object without a Transform yet counts as having no parent.
    Transform* parent = transform_ ? transform_->parent() : nullptr;
    return parent ? parent->gameObject() : nullptr;
}

bool GameObject::VisitHierarchy(bool includeInactive, const std::function<bool(const GameObject&)>& visit) const {
    if (!includeInactive && !activeInHierarchy()) return true;
    // From here on the ancestors are known to be active or irrelevant, so VisitFrom tests just
    // each child's own flag.
    return VisitFrom(includeInactive, visit);
}

bool GameObject::VisitFrom(bool includeInactive, const std::function<bool(const GameObject&)>& visit) const {
    if (!visit(*this)) return false;
    for (Transform* child : transform_->children_) {
        const GameObject& go = *child->gameObject();
        // A false answer from the visitor travels up through every level and ends the whole walk.
        if ((includeInactive || go.activeSelf_) && !go.VisitFrom(includeInactive, visit)) return false;
    }
    return true;
}

void GameObject::KeepLookup(Lookup lookup) const {
    // A null type marks a free slot. Slots fill in order, which lets KeptLookup stop at the first
    // free one; a fifth type goes to moreLookups_. A null result is kept as well, so a failed
    // search is not repeated.
    for (Lookup& l : lookups_)
        if (!l.type) {
            l = lookup;
            return;
        }
    moreLookups_.push_back(lookup);
}

void GameObject::ForgetLookups() {
    lookups_.fill({});
    moreLookups_.clear();
}

// A hierarchy shares one scene, so an object already in it has its
// descendants there too.
void GameObject::SetHierarchyScene(Scene* scene) {
    if (scene_ == scene) return;
    scene_ = scene;
    for (Transform* child : transform_->children_) child->gameObject()->SetHierarchyScene(scene);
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
