#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Coroutine.h"

namespace hs::engine {

// A component with a life cycle run by the frame loop. Override the hooks
// you need; the loop calls them by execution order within each phase and
// logs (and survives) any exception they throw.
//
//   Awake       once, when the object is first active (at AddComponent on an
//               active object, or at the end of a scene or template build)
//   OnEnable    each time it becomes enabled and active in the hierarchy
//   Start       once, before its first FixedUpdate or Update
//   FixedUpdate / Update / LateUpdate   each frame while enabled and active
//   OnDisable   each time it stops being enabled and active (also before
//               OnDestroy); its coroutines stop here
//   OnDestroy   once, when it is destroyed, if Awake ran
class Behaviour : public Component {
public:
    ~Behaviour() override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const { return enabled_ && gameObject() && gameObject()->activeInHierarchy(); }

    // Runs the routine's body now up to its first wait. On an object that is
    // not active the routine is refused (logged as an error) and the handle
    // is empty.
    CoroutineHandle StartCoroutine(Coroutine routine);
    void StopCoroutine(const CoroutineHandle& handle);
    void StopAllCoroutines();

protected:
    Behaviour() = default;

    // Changes of this behaviour's being active and enabled, and its
    // destruction, also move World::watchedBehaviourEpoch (set in the
    // constructor of a kind whose lists are worth keeping).
    void WatchLiveness() { watched_ = true; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

private:
    friend class World;
    friend class GameObject;

    std::uint8_t frameHooks_ = kAllFrameHooks;  // set as the component is added
    std::uint32_t slot_ = 0;                    // in the World's runnable flags
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;        // OnEnable ran and OnDisable has not
    bool destroying_ = false;  // its destruction has begun
    bool watched_ = false;
    std::vector<std::shared_ptr<detail::CoroutineState>> coroutines_;
};

}  // namespace hs::engine
