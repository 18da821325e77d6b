/*
 * Computes easing curves and ends or adjusts tweens through a handle. The handle only locks a
 * reference to the shared state, so once a tween is done or freed its setters and Kill do nothing.
 * Kill leads to Stop, which can bring the tween to its end and call the completion callback.
 */
#include "platform/engine/Tween.h"

#include <cmath>
#include <numbers>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/TweenState.h"

namespace hs::engine {

float EaseValue(Ease ease, float t) {
    // Both ends are exact for every curve, whatever rounding the formulas have.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    constexpr float pi = std::numbers::pi_v<float>;
    constexpr float c1 = 1.70158f;  // the usual Back overshoot
    constexpr float c2 = c1 * 1.525f;
    constexpr float c3 = c1 + 1;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * pi / 2);
        case Ease::OutSine: return std::sin(t * pi / 2);
        case Ease::InOutSine: return -(std::cos(pi * t) - 1) / 2;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            // In the second half u falls from 1 to 0: t = 0.75 gives u = 0.5 and a result of
            // 0.9375.
            float u = 2 - 2 * t;
            return 1 - u * u * u / 2;
        }
        // Dips below 0 before rising: t = 0.5 gives about 0.338 - 0.425 = -0.088.
        case Ease::InBack: return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: {
            float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
        case Ease::InOutBack: {
            float u = 2 * t;
            if (t < 0.5f) return u * u * ((c2 + 1) * u - c2) / 2;
            u -= 2;
            return (u * u * ((c2 + 1) * u + c2) + 2) / 2;
        }
    }
    return t;
}

namespace detail {

void TweenState::Stop(bool complete) {
    if (done) return;
    // Set before any outside code runs, so a Kill from within Finish or the callback returns at
    // once.
    done = true;
    if (!complete || OwnerGone()) return;
    try {
        driver->Finish();
    } catch (...) {
        Log::Exception(std::current_exception(), "Tween");
        // A tween whose Finish threw does not report completion.
        return;
    }
    // Moved into a local, so the callback and what it captured are released when this block ends.
    if (auto callback = std::move(onComplete)) {
        try {
            callback();
        } catch (...) {
            Log::Exception(std::current_exception(), "Tween completion");
        }
    }
}

}  // namespace detail

std::shared_ptr<detail::TweenState> Tween::Live() const {
    auto state = state_.lock();
    return state && !state->done ? state : nullptr;
}

Tween& Tween::SetDelay(float seconds) {
    // Written as a negated test so that NaN is refused too. The check applies even when the tween
    // is no longer live.
    if (!(seconds >= 0) || !std::isfinite(seconds)) throw ArgumentOutOfRangeException("seconds");
    if (auto s = Live()) s->delay = seconds;
    return *this;
}

Tween& Tween::SetEase(Ease ease) {
    if (auto s = Live()) s->ease = ease;
    return *this;
}

Tween& Tween::SetUpdate(bool useUnscaledTime) {
    if (auto s = Live()) s->unscaled = useUnscaledTime;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto s = Live()) s->onComplete = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    if (auto s = Live()) s->Stop(complete);
}

bool Tween::IsActive() const { return Live() != nullptr; }

}  // namespace hs::engine
