#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Vector3.h"
#include "platform/engine/Tween.h"
#include "platform/engine/World.h"

namespace hs::engine {

class Transform;

// The running tweens of one World, stepped once per frame in the Update
// phase (after every behaviour's Update), in the order they were made. A
// tween made during a frame's Update already moves in that frame.
//
// Unless told otherwise a tween eases with OutQuad and runs on scaled time;
// a delayed call runs on real time unless `ignoreTimeScale` is false.
class TweenManager {
public:
    explicit TweenManager(World& world);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The World's manager, made on first use.
    static TweenManager& Of(World& world);

    // Moves a value from what `getter` answers when the tween starts to
    // `endValue` over `duration` seconds. A negative or non-finite duration
    // throws ArgumentOutOfRangeException.
    Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration,
             TweenTarget target = {});
    Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue,
             float duration, TweenTarget target = {});

    // World position; a local move shares its target, so one replaces the other.
    Tween DOMove(Transform& transform, Vector3 endValue, float duration);
    Tween DOLocalMove(Transform& transform, Vector3 endValue, float duration);
    Tween DOScale(Transform& transform, Vector3 endValue, float duration);

    // Runs `callback` after `delay` seconds; Kill(true) runs it at once.
    Tween DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale = true,
                      Ref<Object> owner = {});

    // Kills every tween of `target`; answers how many.
    int Kill(const Object& target, bool complete = false);
    int KillAll(bool complete = false);
    int ActiveCount() const;

    // One step of every running tween by the frame's scaled and real time.
    void Update(float deltaTime, float unscaledDeltaTime);

private:
    Tween Add(std::shared_ptr<detail::TweenState> state, float duration, TweenTarget target);

    World& world_;
    std::vector<std::shared_ptr<detail::TweenState>> tweens_;
    PhaseHookHandle hook_;
};

// The same, for game code: transform tweens on the transform's World, the
// others on the current World.
Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration,
         TweenTarget target = {});
Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue, float duration,
         TweenTarget target = {});
Tween DOMove(Transform& transform, Vector3 endValue, float duration);
Tween DOLocalMove(Transform& transform, Vector3 endValue, float duration);
Tween DOScale(Transform& transform, Vector3 endValue, float duration);
Tween DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale = true, Ref<Object> owner = {});

}  // namespace hs::engine
