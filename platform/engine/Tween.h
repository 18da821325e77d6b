#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"

namespace hs::engine {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InBack, OutBack, InOutBack,
};

// Eased progress for a linear progress t in 0..1; 0 and 1 map to themselves.
// The Back eases overshoot outside 0..1 on the way.
float EaseValue(Ease ease, float t);

// What a tween moves. A tween stops silently once `object` is destroyed; a
// new tween on the same object and property kills the running one (without
// completing it). An empty target means neither.
struct TweenTarget {
    Ref<Object> object;
    std::string property;
};

namespace detail {
struct TweenState;
}

// A handle to a running tween. Settings apply from the next update, so they
// are set right after the tween is made. A handle outlives its tween
// harmlessly: once the tween has completed or was killed, every call on the
// handle does nothing.
class Tween {
public:
    Tween() = default;

    // Seconds to wait before the tween starts (and reads its start value).
    Tween& SetDelay(float seconds);
    Tween& SetEase(Ease ease);
    // True: run on real time, unaffected by the time scale.
    Tween& SetUpdate(bool useUnscaledTime);
    Tween& OnComplete(std::function<void()> callback);

    // Stops the tween. With `complete`, the target jumps to the end value
    // and the completion callback runs (unless the target was destroyed).
    void Kill(bool complete = false);

    // False once the tween has completed or was killed.
    bool IsActive() const;

private:
    friend class TweenManager;
    explicit Tween(std::weak_ptr<detail::TweenState> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::TweenState> Live() const;

    std::weak_ptr<detail::TweenState> state_;
};

}  // namespace hs::engine
