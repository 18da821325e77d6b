#include "player/TransitionManager.h"

#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/TweenManager.h"
#include "platform/engine/World.h"

namespace hs {

void TransitionManager::Start() {
    if (transitionCamera) cameraOriginalLocalPosition = transitionCamera->transform()->localPosition();
}

void TransitionManager::StartTransition() {
    SetActive(Player.Get(), false);
    SetActive(PlayerHunter.Get(), false);
    if (gunMesh) gunMesh->SetEnabled(false);
    SetActive(poseMesh.Get(), false);
    SetActive(transitionCamera.Get(), true);
    if (transitionAnimator) transitionAnimator->gameObject()->SetActive(true);
    if (transitionMusic) transitionMusic->Play();
    flyTween = TweenFly(1);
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
    engine::Ref<TransitionManager> self(this);
    cameraHoverTween = engine::DOLocalMove(*transitionCamera->transform(), cameraOriginalLocalPosition + offset,
                                           hoverDuration)
                           .SetEase(engine::Ease::InOutSine)
                           .OnComplete([self] {
                               if (self) self->HoverToNextPoint();
                           });
}

void TransitionManager::StopHover() {
    cameraHoverActive = false;
    cameraHoverTween.Kill();
    if (transitionCamera)
        cameraHoverTween = engine::DOLocalMove(*transitionCamera->transform(), cameraOriginalLocalPosition, 0.4f)
                               .SetEase(engine::Ease::OutSine);
}

void TransitionManager::TweenOpacity(float to) {
    std::shared_ptr<render::Material> material = OverlayMaterial();
    if (!material) return;
    engine::To([material] { return material->GetFloat(OpacityProperty); },
               [material](float v) { material->SetFloat(OpacityProperty, v); }, to, opacityDuration,
               {engine::Ref<engine::Object>(this), OpacityProperty});
}

void TransitionManager::EndTransition(std::function<void()> onDone) {
    engine::Ref<TransitionManager> self(this);
    flyTween = TweenFly(0).OnComplete([self, onDone = std::move(onDone)] {
        if (!self) return;
        TransitionManager& t = *self;
        t.SetActive(t.Player.Get(), true);
        t.SetActive(t.PlayerHunter.Get(), true);
        if (t.gunMesh) t.gunMesh->SetEnabled(true);
        t.SetActive(t.poseMesh.Get(), false);
        t.SetActive(t.transitionCamera.Get(), false);
        if (t.transitionAnimator) t.transitionAnimator->gameObject()->SetActive(false);
        if (t.transitionMusic) t.transitionMusic->Stop();
        if (onDone) onDone();
    });
    StopHover();
    TweenOpacity(0);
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
