/*
 * Replaces the materials of two renderers with one clone of the blink material and animates a
 * float on that clone. Both play calls go through StartBlink, which saves the current materials; a
 * coroutine then moves the amount each frame. The saved materials return when a timed run ends, on
 * StopBlink or on disable.
 */
#include "player/CharacterBlink.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Time.h"

namespace hs {

namespace {

void FillWith(render::Renderer* renderer, const std::vector<std::shared_ptr<render::Material>>& saved,
              const std::shared_ptr<render::Material>& material) {
    // The replacement list has one entry per saved slot, so the slot count stays the same; a
    // renderer with nothing saved is left alone.
    if (renderer == nullptr || saved.empty()) return;
    renderer->SetSharedMaterials(std::vector<std::shared_ptr<render::Material>>(saved.size(), material));
}

}  // namespace

float CharacterBlink::BlinkAmountAt(float elapsed, float interval) {
    // With an interval of 0.15, an elapsed 0.075 gives r = 0.5 and amount 0.5, 0.15 gives 0, 0.225
    // gives 0.5, and 0.3 wraps round to 1. The lower bound on the interval prevents a division by
    // zero.
    const float r = std::fmod(elapsed / std::max(interval, MinBlinkInterval), 2.0f);
    return std::clamp(std::fabs(r - 1.0f), 0.0f, 1.0f);
}

void CharacterBlink::PlayBlink(float duration) {
    // Written as a negation so that a NaN duration is refused along with zero and negative ones.
    if (!(duration > 0) || !blinkMaterial) return;
    StartBlink();
    blinkRoutine = StartCoroutine(BlinkRoutine(duration, true));
}

void CharacterBlink::PlayBlinkUntilStopped() {
    if (!blinkMaterial) return;
    StartBlink();
    blinkRoutine = StartCoroutine(BlinkRoutine(0, false));
}

void CharacterBlink::StartBlink() {
    // A running blink has to be undone before saving, or its clone would be saved as the
    // character's own material and stay on for good.
    StopBlink();
    savedPoseMaterials = characterPoseMeshRenderer ? characterPoseMeshRenderer->sharedMaterials()
                                                   : std::vector<std::shared_ptr<render::Material>>{};
    savedSkinnedMaterials = characterSkinnedMeshRenderer ? characterSkinnedMeshRenderer->sharedMaterials()
                                                         : std::vector<std::shared_ptr<render::Material>>{};
    // Animating a clone leaves the shared blinkMaterial unchanged for anything else that uses it.
    runtimeMaterial = blinkMaterial->Clone();
    SetAmount(0);
    isBlinking = true;
    FillWith(characterPoseMeshRenderer.Get(), savedPoseMaterials, runtimeMaterial);
    FillWith(characterSkinnedMeshRenderer.Get(), savedSkinnedMaterials, runtimeMaterial);
}

void CharacterBlink::SetAmount(float amount) {
    if (runtimeMaterial && runtimeMaterial->HasProperty(BlinkAmountProperty))
        runtimeMaterial->SetFloat(BlinkAmountProperty, amount);
}

engine::Coroutine CharacterBlink::BlinkRoutine(float duration, bool hasEnd) {
    const float interval = std::max(blinkInterval, MinBlinkInterval);
    float elapsed = 0;
    // Without an end, the loop runs until StopBlink stops the coroutine.
    while (!hasEnd || elapsed < duration) {
        SetAmount(BlinkAmountAt(elapsed, interval));
        co_yield nullptr;
        elapsed += engine::Time::deltaTime();
    }
    SetAmount(0);
    RestoreMaterials();
}

void CharacterBlink::RestoreMaterials() {
    // Without this check, a stop with no blink running would put an old saved list over materials
    // set since.
    if (isBlinking) {
        if (render::Renderer* pose = characterPoseMeshRenderer.Get(); pose && !savedPoseMaterials.empty())
            pose->SetSharedMaterials(savedPoseMaterials);
        if (render::Renderer* body = characterSkinnedMeshRenderer.Get(); body && !savedSkinnedMaterials.empty())
            body->SetSharedMaterials(savedSkinnedMaterials);
    }
    runtimeMaterial.reset();
    isBlinking = false;
}

void CharacterBlink::StopBlink() {
    if (blinkRoutine.IsRunning()) StopCoroutine(blinkRoutine);
    blinkRoutine = {};
    RestoreMaterials();
}

}  // namespace hs
