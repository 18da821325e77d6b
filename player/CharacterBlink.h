#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Ref.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace hs {

// Makes a character's meshes blink: every material slot of the pose mesh and
// the body shows a runtime copy of the blink material, whose amount runs a
// triangle wave, and the body's own materials come back at the end.
class CharacterBlink final : public engine::Behaviour {
public:
    static constexpr float DefaultBlinkInterval = 0.15f;
    static constexpr const char* BlinkAmountProperty = "_BlinkAmount";
    static constexpr float MinBlinkInterval = 0.01f;

    std::shared_ptr<render::Material> blinkMaterial;
    engine::Ref<render::Renderer> characterPoseMeshRenderer;
    engine::Ref<render::Renderer> characterSkinnedMeshRenderer;
    float blinkInterval = DefaultBlinkInterval;

    void PlayBlink(float duration);
    void PlayBlinkUntilStopped();
    void StopBlink();

    bool IsBlinking() const { return isBlinking; }
    // The runtime copy while blinking, else null.
    const render::Material* RuntimeMaterial() const { return runtimeMaterial.get(); }
    // 1 at the start, 0 after one interval, 1 again after two.
    static float BlinkAmountAt(float elapsed, float interval);

protected:
    void OnDisable() override { StopBlink(); }

private:
    void StartBlink();
    void SetAmount(float amount);
    void RestoreMaterials();
    engine::Coroutine BlinkRoutine(float duration, bool hasEnd);

    engine::CoroutineHandle blinkRoutine;
    std::vector<std::shared_ptr<render::Material>> savedPoseMaterials;
    std::vector<std::shared_ptr<render::Material>> savedSkinnedMaterials;
    bool isBlinking = false;
    std::shared_ptr<render::Material> runtimeMaterial;
};

}  // namespace hs
