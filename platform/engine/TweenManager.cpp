/*
 * Animates values over time: a tween is a shared state holding a driver, and one hook in the
 * World's Update phase steps them all. The shorthands build a driver and go through Add, which
 * checks the duration, stops a running tween with the same owner and property, and appends the
 * state. A step advances elapsed time, lets the driver read its start value once the delay has
 * passed, then applies eased progress or ends the tween through Stop. An ended tween is only
 * flagged done and leaves the list at the end of a step, so callbacks may kill or make tweens
 * while the list is walked.
 */
#include "platform/engine/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TweenState.h"

namespace hs::engine {

namespace {

// Unclamped, like the Vector3 one below, because the Back eases leave 0..1: from 10 to 20 at t =
// 1.1 gives 21.
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
Vector3 Lerp(Vector3 a, Vector3 b, float t) { return Vector3::LerpUnclamped(a, b, t); }

// Touches the value only through the getter, read once at the start, and the setter, called on
// each step. The type of the end value picks the matching Lerp overload.
template <typename T>
class ValueDriver final : public detail::TweenDriver {
public:
    ValueDriver(std::function<T()> getter, std::function<void(T)> setter, T end)
        : getter_(std::move(getter)), setter_(std::move(setter)), end_(end) {}
    void Start() override { from_ = getter_(); }
    void Apply(float eased) override { setter_(Lerp(from_, end_, eased)); }
    // The exact end value, not a lerp that may miss it by a rounding.
    void Finish() override { setter_(end_); }

private:
    std::function<T()> getter_;
    std::function<void(T)> setter_;
    // Finish does not read this, so a tween may be completed before it has started.
    T from_{};
    T end_;
};

// Moves nothing. It lets a delayed call share the stepping and stopping of value tweens, with the
// completion callback as its whole effect.
class CallDriver final : public detail::TweenDriver {
public:
    void Start() override {}
    void Apply(float) override {}
    void Finish() override {}
};

template <typename T>
std::unique_ptr<detail::TweenDriver> MakeValueDriver(std::function<T()> getter, std::function<void(T)> setter,
                                                     T end) {
    // Checked here so that an empty function fails at the call that passed it, not in some later
    // frame's step.
    if (!getter) throw ArgumentNullException("getter");
    if (!setter) throw ArgumentNullException("setter");
    return std::make_unique<ValueDriver<T>>(std::move(getter), std::move(setter), end);
}

}  // namespace

// The hook captures `this`, so the manager must stay at its address. As the last member, hook_ is
// destroyed first, before the list its hook walks.
TweenManager::TweenManager(World& world)
    : world_(world), hook_(world.AddPhaseHook(FramePhase::Update, [this] {
          Update(world_.time().deltaTime, world_.time().unscaledDeltaTime);
      })) {}

TweenManager::~TweenManager() = default;

// Kept in a World slot, so each World has its own manager and one that never tweens gets no hook.
TweenManager& TweenManager::Of(World& world) {
    if (TweenManager* existing = world.TryGetSlot<TweenManager>()) return *existing;
    return world.SetSlot<TweenManager>(world);
}

Tween TweenManager::Add(std::shared_ptr<detail::TweenState> state, float duration, TweenTarget target) {
    // The negated comparison also catches NaN, which fails every ordering test; isfinite is left
    // to catch infinity. Zero is allowed and ends the tween on its first step past the delay.
    if (!(duration >= 0) || !std::isfinite(duration)) throw ArgumentOutOfRangeException("duration");
    state->duration = duration;
    state->owner = std::move(target.object);
    state->property = std::move(target.property);
    if (Object* object = state->owner.Get(); object && !state->property.empty()) {
        // This loop needs no copy of the list as Kill does: a stop without completion runs no
        // callback that could add tweens meanwhile.
        for (auto& other : tweens_) {
            if (!other->done && other->owner.Get() == object && other->property == state->property) other->Stop(false);
        }
    }
    // Appending keeps the list in order of creation. The list owns the state; the returned handle
    // refers to it weakly.
    tweens_.push_back(state);
    return Tween(state);
}

Tween TweenManager::To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                       float duration, TweenTarget target) {
    auto state = std::make_shared<detail::TweenState>();
    state->driver = MakeValueDriver(std::move(getter), std::move(setter), endValue);
    return Add(std::move(state), duration, std::move(target));
}

Tween TweenManager::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue,
                       float duration, TweenTarget target) {
    auto state = std::make_shared<detail::TweenState>();
    state->driver = MakeValueDriver(std::move(getter), std::move(setter), endValue);
    return Add(std::move(state), duration, std::move(target));
}

Tween TweenManager::DOMove(Transform& transform, Vector3 endValue, float duration) {
    // The Ref serves both lambdas and the target. Update asks whether the owner is gone before it
    // uses the driver, so the lambdas are not called for a transform already destroyed.
    Ref<Transform> t(transform);
    return To([t] { return t->position(); }, [t](Vector3 v) { t->SetPosition(v); }, endValue, duration,
              {t, "position"});
}

Tween TweenManager::DOLocalMove(Transform& transform, Vector3 endValue, float duration) {
    Ref<Transform> t(transform);
    return To([t] { return t->localPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); }, endValue,
              duration, {t, "position"});
}

Tween TweenManager::DOScale(Transform& transform, Vector3 endValue, float duration) {
    Ref<Transform> t(transform);
    // A property name of its own lets a scale run beside a move of the same transform.
    return To([t] { return t->localScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, endValue, duration,
              {t, "localScale"});
}

Tween TweenManager::DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale,
                                Ref<Object> owner) {
    if (!callback) throw ArgumentNullException("callback");
    auto state = std::make_shared<detail::TweenState>();
    state->driver = std::make_unique<CallDriver>();
    state->onComplete = std::move(callback);
    state->unscaled = ignoreTimeScale;
    // Zero duration makes the progress 1 as soon as the delay is over, which completes the tween
    // and so runs the callback. With a delay of 0.5 and steps of 0.2, elapsed goes 0.2, 0.4, 0.6
    // and the call comes on the third step. The empty property keeps several calls of one owner
    // from replacing each other.
    Tween tween = Add(std::move(state), 0, {std::move(owner), {}});
    tween.SetDelay(delay);
    return tween;
}

int TweenManager::Kill(const Object& target, bool complete) {
    int count = 0;
    // Completion callbacks may add tweens, which could reallocate tweens_ during the walk. Tweens
    // they make are not in the copy and survive; tweens they kill are found done and not counted.
    auto snapshot = tweens_;
    for (auto& s : snapshot) {
        if (!s->done && s->owner.Get() == &target) {
            s->Stop(complete);
            ++count;
        }
    }
    return count;
}

int TweenManager::KillAll(bool complete) {
    int count = 0;
    auto snapshot = tweens_;
    for (auto& s : snapshot) {
        if (s->done) continue;
        s->Stop(complete);
        ++count;
    }
    return count;
}

// Counts by flag, as killed tweens stay in the list until the end of the next step.
int TweenManager::ActiveCount() const {
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [](const auto& s) { return !s->done; }));
}

void TweenManager::Update(float deltaTime, float unscaledDeltaTime) {
    // Tweens made by a callback during this step wait for the next one; the
    // one stepping is held, as a callback may grow the list.
    for (std::size_t i = 0, n = tweens_.size(); i < n; ++i) {
        std::shared_ptr<detail::TweenState> s = tweens_[i];
        if (s->done) continue;
        // Asked before time moves on, so a tween whose owner is gone ends without touching its
        // driver or running its callback.
        if (s->OwnerGone()) {
            s->Stop(false);
            continue;
        }
        s->elapsed += s->unscaled ? unscaledDeltaTime : deltaTime;
        if (s->elapsed < s->delay) continue;
        try {
            if (!s->started) {
                s->started = true;
                s->driver->Start();
            }
            // Elapsed includes the delay, so the time by which a step overruns it is not lost:
            // delay 0.5, duration 1 and elapsed 0.6 start at progress 0.1. The test on duration
            // avoids a division by zero.
            double progress = s->duration > 0 ? (s->elapsed - s->delay) / s->duration : 1.0;
            if (progress >= 1) {
                s->Stop(true);
            } else {
                s->driver->Apply(EaseValue(s->ease, static_cast<float>(progress)));
            }
        } catch (...) {
            // A getter or setter that throws ends its own tween, without the completion callback,
            // and the rest of the step goes on.
            Log::Exception(std::current_exception(), "Tween");
            s->done = true;
        }
    }
    // Left until the walk is over, since erasing earlier would shift the entries under the index.
    std::erase_if(tweens_, [](const auto& s) { return s->done; });
}

Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration,
         TweenTarget target) {
    // Throws when no World is current. The transform functions below ask the transform for its
    // World and do not need a current one.
    return TweenManager::Of(World::Current()).To(std::move(getter), std::move(setter), endValue, duration,
                                                 std::move(target));
}

Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue, float duration,
         TweenTarget target) {
    return TweenManager::Of(World::Current()).To(std::move(getter), std::move(setter), endValue, duration,
                                                 std::move(target));
}

Tween DOMove(Transform& transform, Vector3 endValue, float duration) {
    return TweenManager::Of(transform.world()).DOMove(transform, endValue, duration);
}

Tween DOLocalMove(Transform& transform, Vector3 endValue, float duration) {
    return TweenManager::Of(transform.world()).DOLocalMove(transform, endValue, duration);
}

Tween DOScale(Transform& transform, Vector3 endValue, float duration) {
    return TweenManager::Of(transform.world()).DOScale(transform, endValue, duration);
}

Tween DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale, Ref<Object> owner) {
    return TweenManager::Of(World::Current()).DelayedCall(delay, std::move(callback), ignoreTimeScale,
                                                          std::move(owner));
}

}  // namespace hs::engine
