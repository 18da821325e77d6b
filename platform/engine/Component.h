#pragma once

#include <cstdint>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/engine/Object.h"

namespace hs::engine {

class GameObject;
class Transform;

// A type's name without namespaces (template arguments whole), for logs.
std::string TypeNameOf(const std::type_info& type);

// A part of a game object. Components are created only through
// GameObject::AddComponent, which hands them to their object after the
// constructor and before any hook: set-up that needs the object goes in Awake.
class Component : public Object {
public:
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const { return transform_; }

    // A component shares its object's name, tag and layer.
    const std::string& name() const override;
    void SetName(std::string name) override;
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;

    // The dynamic type's name without namespaces, for logs.
    std::string TypeName() const;

    // Lookups forwarded to the object (defined in GameObject.h).
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    bool TryGetComponent(T*& out) const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Execution order of this component's type (see ExecutionOrder.h) and
    // its creation sequence, which breaks ties.
    int executionOrder() const { return order_; }
    std::uint64_t creationSequence() const { return sequence_; }

protected:
    Component() = default;

private:
    friend class World;
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    Transform* transform_ = nullptr;  // its object's, which never changes
    int order_ = 0;
    std::uint64_t sequence_ = 0;
};

}  // namespace hs::engine

// The lookups above need GameObject; keep them usable from this header alone.
#include "platform/engine/GameObject.h"
