#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Tween.h"

namespace hs::engine::detail {

// What a tween moves: reads its start, applies eased progress, sets the end.
class TweenDriver {
public:
    virtual ~TweenDriver() = default;
    virtual void Start() = 0;
    virtual void Apply(float eased) = 0;
    virtual void Finish() = 0;
};

// Shared by the manager's list and the handles (weakly).
struct TweenState {
    std::unique_ptr<TweenDriver> driver;
    std::function<void()> onComplete;
    float delay = 0;
    float duration = 0;
    Ease ease = Ease::OutQuad;
    bool unscaled = false;

    double elapsed = 0;
    bool started = false;
    bool done = false;

    Ref<Object> owner;     // empty: none
    std::string property;  // with an owner: the replace-on-start identity

    bool OwnerGone() const { return owner.WasDestroyed(); }
    // Marks the tween done; with `complete`, sets the end value and runs the
    // completion callback first (errors are logged).
    void Stop(bool complete);
};

}  // namespace hs::engine::detail
