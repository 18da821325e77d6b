#pragma once

#include <functional>
#include <memory>

#include "platform/core/Random.h"
#include "platform/core/Vector3.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Tween.h"
#include "platform/media/Animator.h"
#include "platform/media/AudioSource.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace hs {

// The flight a player's own screen shows while the host moves it onto the
// map: its characters hidden, a hovering transition camera, a fly blend, a
// fading overlay and the transition music; the end reverses it and then
// runs the caller's completion.
class TransitionManager final : public engine::Behaviour {
public:
    // Its float "Fly" (0 on the ground, 1 in flight); its object shows only
    // during the flight.
    engine::Ref<media::Animator> transitionAnimator;
    engine::Ref<engine::GameObject> Player;
    engine::Ref<engine::GameObject> PlayerHunter;
    engine::Ref<engine::GameObject> poseMesh;
    engine::Ref<render::Renderer> gunMesh;
    engine::Ref<engine::GameObject> transitionCamera;
    engine::Ref<render::Renderer> transitionMeshRenderer;  // its material's "_Opacity" fades the overlay
    Vector3 hoverOffset{0.2f, 0.25f, 0.15f};
    float hoverDuration = 1.5f;
    float opacityDuration = 2.5f;
    float flyDuration = 1.5f;
    engine::Ref<media::AudioSource> transitionMusic;

    void StartTransition();
    void EndTransition(std::function<void()> onDone = {});
    // Ends a flight there and then, without the reverse or its completion:
    // for a flight the room has gone back to the lobby under.
    void Land();

    static constexpr const char* FlyParameter = "Fly";
    static constexpr const char* OpacityProperty = "_Opacity";

    // The animator's "Fly" blend: 0 on the ground (or without an animator), 1 in flight.
    float Fly() const;
    // The overlay's opacity, 0 without an overlay.
    float Opacity() const;
    bool IsHovering() const { return cameraHoverActive; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override { cameraHoverTween.Kill(); }

private:
    void HoverToNextPoint();
    void StopHover();
    void SetActive(engine::GameObject* object, bool active) {
        if (object) object->SetActive(active);
    }
    void ShowFlight(bool flying);
    void TweenOpacity(float to);
    void SetFly(float value);
    engine::Tween TweenFly(float to);
    std::shared_ptr<render::Material> OverlayMaterial() const;

    Vector3 cameraOriginalLocalPosition;
    bool cameraHoverActive = false;
    engine::Tween cameraHoverTween;
    engine::Tween flyTween;
    engine::Tween opacityTween;
};

}  // namespace hs
