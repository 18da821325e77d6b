#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/World.h"

namespace hs {

namespace detail {

// The registered instance of T in one World: a game "static" lives in its
// World, so a host and its clients in one process each have their own.
template <typename T>
struct SingletonRegistration {
    engine::Ref<T> instance;
};

template <typename T>
T* RegisteredInstance(const engine::World* world) {
    if (!world) return nullptr;
    auto* registration = world->TryGetSlot<SingletonRegistration<T>>();
    return registration ? registration->instance.Get() : nullptr;
}

template <typename T>
void SetRegisteredInstance(engine::World& world, T* instance) {
    world.Slot<SingletonRegistration<T>>().instance = instance;
}

}  // namespace detail

// One registered component of type T per World, bound to its scene. A later
// copy finds the first one registered and destroys its own object. T is the
// concrete class itself: class InputManager : public Singleton<InputManager>.
template <typename T>
class Singleton : public engine::Behaviour {
public:
    // nullptr before registration and once the registered one is destroyed.
    static T* Instance() { return detail::RegisteredInstance<T>(engine::World::TryCurrent()); }

protected:
    static void SetInstance(T* instance) { detail::SetRegisteredInstance<T>(engine::World::Current(), instance); }

    void Awake() override { TryRegister(); }
    void OnDestroy() override {
        if (detail::RegisteredInstance<T>(&world()) == Self()) detail::SetRegisteredInstance<T>(world(), nullptr);
    }

    // The creation step. Answers false for a duplicate, whose object is then
    // on its way out: a subclass skips its own set-up in that case.
    virtual bool TryRegister() {
        if (IsDuplicate()) return false;
        detail::SetRegisteredInstance<T>(world(), Self());
        return true;
    }

    // Another instance is registered: destroys this one's whole object.
    bool IsDuplicate() {
        T* registered = detail::RegisteredInstance<T>(&world());
        if (!registered || registered == Self()) return false;
        world().Destroy(gameObject());
        return true;
    }

    T* Self() { return static_cast<T*>(this); }
};

// The same registration, kept across scene loads: the registered object is
// moved into the persistent scene.
template <typename T>
class SingletonPersistent : public Singleton<T> {
protected:
    bool TryRegister() override {
        if (this->IsDuplicate()) return false;
        detail::SetRegisteredInstance<T>(this->world(), this->Self());
        this->world().DontDestroyOnLoad(this->gameObject());
        return true;
    }
};

// A persistent single instance with a hook that runs once, for the instance
// that registers, after its object is already in the persistent scene.
template <typename T>
class PersistentSingleton : public engine::Behaviour {
public:
    static T* Instance() { return detail::RegisteredInstance<T>(engine::World::TryCurrent()); }
    static bool HasInstance() { return Instance() != nullptr; }

protected:
    void Awake() override {
        T* registered = detail::RegisteredInstance<T>(&world());
        if (!registered) {
            detail::SetRegisteredInstance<T>(world(), static_cast<T*>(this));
            world().DontDestroyOnLoad(gameObject());
            OnSingletonAwake();
        } else if (registered != static_cast<T*>(this)) {
            world().Destroy(gameObject());
        }
    }
    virtual void OnSingletonAwake() {}
    void OnDestroy() override {
        if (detail::RegisteredInstance<T>(&world()) == static_cast<T*>(this))
            detail::SetRegisteredInstance<T>(world(), nullptr);
    }
};

}  // namespace hs
