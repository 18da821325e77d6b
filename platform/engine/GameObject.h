#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ExecutionOrder.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeKey.h"

namespace hs::engine {

class Behaviour;
class Scene;
class Transform;
class World;

// The per-frame hooks a behaviour type overrides, so that each phase walks
// only the behaviours it calls.
enum FrameHook : std::uint8_t { kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4, kAllFrameHooks = 7 };

// Component type rules, declared on the type:
//     using RequiredComponents = std::tuple<A, B>;   // added first when missing
//     static constexpr bool kDisallowMultiple = true; // one per object
template <typename T>
concept DeclaresRequiredComponents = requires { typename T::RequiredComponents; };
template <typename T>
concept DisallowsMultiple = requires {
    requires T::kDisallowMultiple;
};

// An object of a scene: a name, tag, layer, active flag, a Transform and
// components. Objects belong to their World; create them with Create (or
// World::CreateGameObject) and end them with Destroy.
class GameObject final : public Object {
public:
    // A new empty object in the active scene of World::Current(), under
    // `parent` when one is given.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

    ~GameObject() override;

    const std::string& name() const override { return name_; }
    void SetName(std::string name) override { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    // Throws ArgumentOutOfRangeException outside 0..31.
    void SetLayer(int layer);

    Transform* transform() const { return transform_; }
    // The scene of the hierarchy's root.
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Runs Awake (first activation), OnEnable and OnDisable on the
    // components whose activity changes, by execution order.
    void SetActive(bool active);

    // Adds a component. On an active object its Awake and OnEnable run
    // before this returns (unless a scene or template is being built, in
    // which case they run when the build ends); on an inactive one Awake
    // waits for the first activation. A second copy of a type that allows
    // one per object is refused: logged as an error, answering nullptr.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        static_assert(!std::is_same_v<T, Transform>, "every object already has its Transform");
        if constexpr (DisallowsMultiple<T>) {
            if (GetComponent<T>()) {
                RefuseDuplicate(typeid(T));
                return nullptr;
            }
        }
        if constexpr (DeclaresRequiredComponents<T>) AddRequired(static_cast<typename T::RequiredComponents*>(nullptr));
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component), ExecutionOrder::Of<T>(), FrameHooksOf<T>());
        return raw;
    }

    // The first component that is a T. Each answer is kept until the
    // object's components change, so asking again costs no cast.
    template <typename T>
    T* GetComponent() const {
        const TypeKey key = TypeKeyOf<T>();
        if (const Lookup* kept = KeptLookup(key)) return static_cast<T*>(kept->found);
        T* found = nullptr;
        for (const auto& c : components_)
            if ((found = dynamic_cast<T*>(c.get()))) break;
        KeepLookup({key, found});
        return found;
    }
    template <typename T>
    bool TryGetComponent(T*& out) const {
        out = GetComponent<T>();
        return out != nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth first, this object first, children in sibling order.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitHierarchy(includeInactive, [&](const GameObject& go) {
            found = go.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitHierarchy(includeInactive, [&](const GameObject& go) {
            for (const auto& c : go.components_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
            return true;
        });
        return out;
    }
    // This object, then its parents up to the root.
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* go = this; go; go = go->Parent())
            if (includeInactive || go->activeInHierarchy())
                if (T* t = go->GetComponent<T>()) return t;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    friend class Transform;
    GameObject() = default;

    void Attach(std::unique_ptr<Component> component, int order, std::uint8_t frameHooks);
    // A hook counts as overridden unless T plainly inherits Behaviour's own
    // (one that cannot be named from here counts too).
    template <typename T>
    static constexpr std::uint8_t FrameHooksOf() {
        if constexpr (!std::is_base_of_v<Behaviour, T>) {
            return 0;
        } else {
            using Hook = void (Behaviour::*)();
            std::uint8_t hooks = 0;
            if constexpr (requires { &T::FixedUpdate; }) {
                if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Hook>) hooks |= kFixedUpdateHook;
            } else {
                hooks |= kFixedUpdateHook;
            }
            if constexpr (requires { &T::Update; }) {
                if constexpr (!std::is_same_v<decltype(&T::Update), Hook>) hooks |= kUpdateHook;
            } else {
                hooks |= kUpdateHook;
            }
            if constexpr (requires { &T::LateUpdate; }) {
                if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Hook>) hooks |= kLateUpdateHook;
            } else {
                hooks |= kLateUpdateHook;
            }
            return hooks;
        }
    }
    void RefuseDuplicate(const std::type_info& type) const;
    struct Lookup {
        TypeKey type = nullptr;
        void* found = nullptr;
    };
    const Lookup* KeptLookup(TypeKey type) const {
        for (const Lookup& l : lookups_) {
            if (l.type == type) return &l;
            if (!l.type) return nullptr;  // filled in order, the rest only when these are full
        }
        for (const Lookup& l : moreLookups_)
            if (l.type == type) return &l;
        return nullptr;
    }
    void KeepLookup(Lookup lookup) const;
    void ForgetLookups();
    template <typename... R>
    void AddRequired(std::tuple<R...>*) {
        ((GetComponent<R>() ? void() : void(AddComponent<R>())), ...);
    }
    GameObject* Parent() const;
    // Brings activeInHierarchy_ up to date after this object's flag or
    // parent changed, going down only as far as objects change.
    void UpdateActiveInHierarchy();
    // Gives this object and its descendants the scene of their new root.
    void SetHierarchyScene(Scene* scene);
    // Destroyed, or its destruction has begun: it takes no new parts then,
    // which would get OnEnable without the OnDisable that follows.
    bool Ending() const { return destroying_ || !IsAlive(); }
    // Visits this object and its descendants (skipping inactive subtrees
    // unless asked) until `visit` answers false.
    bool VisitHierarchy(bool includeInactive, const std::function<bool(const GameObject&)>& visit) const;
    // The same below an object known to be active in the hierarchy (or with
    // inactive ones included): a child is then active when it is itself.
    bool VisitFrom(bool includeInactive, const std::function<bool(const GameObject&)>& visit) const;

    // What the frame asks of every object first, together.
    Transform* transform_ = nullptr;
    bool activeSelf_ = true;
    // Kept by SetActive and every change of parent: read every frame by
    // each behaviour's checks, while activity rarely changes.
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    int layer_ = 0;
    // GetComponent's answers, forgotten on any change of the components: the
    // first few in the object itself (most objects are asked for a few
    // types), the others after them.
    mutable std::array<Lookup, 4> lookups_{};
    mutable std::vector<Lookup> moreLookups_;
    std::string name_;
    std::string tag_ = "Untagged";
    // The root's, kept on every object (the physics asks each collider's
    // every time it synchronises).
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

template <typename T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <typename T>
bool Component::TryGetComponent(T*& out) const {
    return gameObject_->TryGetComponent<T>(out);
}
template <typename T>
std::vector<T*> Component::GetComponents() const {
    return gameObject_->GetComponents<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_->GetComponentInParent<T>(includeInactive);
}

}  // namespace hs::engine

#include "platform/engine/Transform.h"
