/*
 * Drives the flight effect with three separate tweens: the animator's blend, the overlay's opacity
 * and the camera's hover. StartTransition switches the scene objects and starts all three;
 * EndTransition runs them back and waits for the blend alone before it switches the objects again
 * and calls the caller. Land reaches the grounded state in one call by killing the tweens and
 * writing the end values. The hover is a chain in which each finished move starts the next for as
 * long as cameraHoverActive is set.
 */
#include "player/TransitionManager.h"

#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/TweenManager.h"
#include "platform/engine/World.h"

namespace hs {

// Hover targets and every return of the camera are measured from this position, so it has to be
// read before a flight first moves the camera.
void TransitionManager::Start() {
    if (transitionCamera) cameraOriginalLocalPosition = transitionCamera->transform()->localPosition();
}

void TransitionManager::StartTransition() {
    ShowFlight(true);
    flyTween = TweenFly(1);
    // A hover left from an earlier flight is stopped before the camera is put back to its rest
    // position. The flag must be set before HoverToNextPoint, which otherwise returns at once.
    cameraHoverTween.Kill();
    cameraHoverActive = true;
    if (transitionCamera) transitionCamera->transform()->SetLocalPosition(cameraOriginalLocalPosition);
    HoverToNextPoint();
    TweenOpacity(1);
}

float TransitionManager::Fly() const {
    return transitionAnimator ? transitionAnimator->GetFloat(media::Animator::StringToHash(FlyParameter)) : 0.0f;
}

void TransitionManager::SetFly(float value) {
    if (transitionAnimator) transitionAnimator->SetFloat(media::Animator::StringToHash(FlyParameter), value);
}

// The lambdas check the reference on every step because the tween can outlive this object. The
// tween is created even without an animator, so the completion EndTransition hangs on it does not
// depend on one.
engine::Tween TransitionManager::TweenFly(float to) {
    engine::Ref<TransitionManager> self(this);
    return engine::To([self] { return self ? self->Fly() : 0.0f; },
                      [self](float v) {
                          if (self) self->SetFly(v);
                      },
                      to, flyDuration, {self, FlyParameter});
}

std::shared_ptr<render::Material> TransitionManager::OverlayMaterial() const {
    return transitionMeshRenderer ? transitionMeshRenderer->material() : nullptr;
}

float TransitionManager::Opacity() const {
    std::shared_ptr<render::Material> material = OverlayMaterial();
    return material ? material->GetFloat(OpacityProperty) : 0.0f;
}

void TransitionManager::HoverToNextPoint() {
    if (!cameraHoverActive || !transitionCamera) return;
    Random& random = world().random();
    // The height is drawn between the remembered height and the offset, not
    // around it as on the other two axes.
    const Vector3 offset(random.Range(-hoverOffset.x, hoverOffset.x),
                         random.Range(cameraOriginalLocalPosition.y, hoverOffset.y),
                         random.Range(-hoverOffset.z, hoverOffset.z));
    // The drawn height is added to the remembered one: with a remembered height of 0.1 and the
    // default offset of 0.25, the draw lies between 0.1 and 0.25 and the target between 0.2 and
    // 0.35.
    engine::Ref<TransitionManager> self(this);
    cameraHoverTween = engine::DOLocalMove(*transitionCamera->transform(), cameraOriginalLocalPosition + offset,
                                           hoverDuration)
                           .SetEase(engine::Ease::InOutSine)
                           .OnComplete([self] {
                               if (self) self->HoverToNextPoint();
                           });
}

void TransitionManager::StopHover() {
    // Clearing the flag keeps a completion from starting another move. The return move below has
    // no completion of its own, so the chain ends with it.
    cameraHoverActive = false;
    cameraHoverTween.Kill();
    if (transitionCamera)
        cameraHoverTween = engine::DOLocalMove(*transitionCamera->transform(), cameraOriginalLocalPosition, 0.4f)
                               .SetEase(engine::Ease::OutSine);
}

void TransitionManager::TweenOpacity(float to) {
    std::shared_ptr<render::Material> material = OverlayMaterial();
    if (!material) return;
    // The lambdas share ownership of the material, so they need no check on this object.
    opacityTween = engine::To([material] { return material->GetFloat(OpacityProperty); },
                              [material](float v) { material->SetFloat(OpacityProperty, v); }, to, opacityDuration,
                              {engine::Ref<engine::Object>(this), OpacityProperty});
}

// In flight: the characters, the gun and the pose mesh hidden, the flight's
// camera, rig and music on; on the ground the other way round, the pose mesh
// still hidden.
void TransitionManager::ShowFlight(bool flying) {
    SetActive(Player.Get(), !flying);
    SetActive(PlayerHunter.Get(), !flying);
    if (gunMesh) gunMesh->SetEnabled(!flying);
    SetActive(poseMesh.Get(), false);
    SetActive(transitionCamera.Get(), flying);
    if (transitionAnimator) transitionAnimator->gameObject()->SetActive(flying);
    // Without music the method ends here, so steps that must run regardless belong above this
    // line.
    if (!transitionMusic) return;
    if (flying)
        transitionMusic->Play();
    else
        transitionMusic->Stop();
}

void TransitionManager::EndTransition(std::function<void()> onDone) {
    engine::Ref<TransitionManager> self(this);
    // With the default durations this completes after 1.5 seconds while the overlay needs 2.5, so
    // the overlay is still fading when the characters are back and onDone runs. If this object is
    // gone by then, onDone is not called.
    flyTween = TweenFly(0).OnComplete([self, onDone = std::move(onDone)] {
        if (!self) return;
        self->ShowFlight(false);
        if (onDone) onDone();
    });
    StopHover();
    TweenOpacity(0);
}

void TransitionManager::Land() {
    // Killing the blend first also drops a completion set by EndTransition, which would otherwise
    // run later.
    flyTween.Kill();
    opacityTween.Kill();
    cameraHoverActive = false;
    cameraHoverTween.Kill();
    SetFly(0);
    if (std::shared_ptr<render::Material> material = OverlayMaterial()) material->SetFloat(OpacityProperty, 0);
    if (transitionCamera) transitionCamera->transform()->SetLocalPosition(cameraOriginalLocalPosition);
    ShowFlight(false);
}

void TransitionManager::Update() {
    // Shortcuts to try the flight by hand; never in a player's build, where
    // Space is the jump key.
    if (!engine::Application::isDevelopmentBuild()) return;
    const engine::InputState& input = world().input();
    if (input.GetKeyDown(engine::KeyCode::Space)) StartTransition();
    if (input.GetKeyDown(engine::KeyCode::E)) EndTransition();
}

}  // namespace hs
