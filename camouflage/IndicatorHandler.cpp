/*
 * Moves the brush indicator over a surface, turns it to lie there, turns its icon to the camera,
 * and shows the brush's state, colour and size. HandleMovement eases both rotations by the frame's
 * delta time, so it is meant to be called once per frame. Visibility and state are set separately
 * and meet in ApplyEffect, which runs the effect only when the indicator is both shown and
 * painting. Missing references are skipped, so a partly filled indicator still works.
 */
#include "camouflage/IndicatorHandler.h"

#include <algorithm>
#include <cmath>

#include "camouflage/MainCamera.h"
#include "platform/camera/Camera.h"
#include "platform/core/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/render/Renderer.h"

namespace hs {

namespace {

// `axis` without its part along `normal`, when enough of it is left.
bool Perpendicular(Vector3 axis, Vector3 normal, Vector3& out) {
    // The normal must have unit length. Axis (0, 1, 0) and normal (0, 0.6, 0.8) have dot 0.6 and
    // leave (0, 0.64, -0.48), whose squared length is 0.64. The limit below is a length of 0.01,
    // about half a degree from parallel for a unit axis; under it `out` is left alone.
    const Vector3 rest = axis - normal * Vector3::Dot(axis, normal);
    if (rest.sqrMagnitude() < 1e-4f) return false;
    out = rest;
    return true;
}

}  // namespace

void IndicatorHandler::Start() {
    if (!cam) cam = MainCamera::Find();
}

Quaternion IndicatorHandler::SurfaceRotation(Vector3 normal, const camera::Camera* camera) {
    const Vector3 n = normal.normalized();
    const Vector3 cameraUp = camera ? camera->transform()->up() : Vector3::up;
    const Vector3 cameraRight = camera ? camera->transform()->right() : Vector3::right;
    Vector3 up;
    // The camera's up and right are at right angles, so a normal close to one leaves nearly all of
    // the other. The order matters: up is preferred, which keeps the indicator upright on screen.
    if (!Perpendicular(cameraUp, n, up) && !Perpendicular(cameraRight, n, up)) {
        up = Vector3::Cross(n, Vector3::forward);
        if (up.sqrMagnitude() < 1e-4f) up = Vector3::Cross(n, Vector3::right);
    }
    return Quaternion::LookRotation(n, up.normalized());
}

void IndicatorHandler::HandleMovement(Vector3 position, Vector3 direction) {
    engine::Transform* self = transform();
    self->SetPosition(position);
    const float dt = engine::Time::deltaTime();
    // A direction of almost no length gives no surface to lie on, so the last rotation stays while
    // the position still follows.
    if (direction.sqrMagnitude() > 1e-4f) {
        const Quaternion target = SurfaceRotation(direction, cam.Get());
        // The exponential makes the turn independent of frame rate: at speed 8 a 1/60 s frame
        // covers about 12.5% of what is left, and two half frames cover the same.
        self->SetRotation(Quaternion::Slerp(self->rotation(), target, 1.0f - std::exp(-rotationSpeed * dt)));
        if (render::SpriteRenderer* circle = circleIndicator.Get())
            circle->transform()->SetLocalRotation(Quaternion::identity);
    }
    render::SpriteRenderer* icon = iconIndicator.Get();
    // A room scene's camera comes with the local player, after Start.
    if (!cam) cam = MainCamera::Find();
    camera::Camera* camera = cam.Get();
    if (!icon || !camera) return;
    engine::Transform* iconTransform = icon->transform();
    const Vector3 towards = camera->transform()->position() - iconTransform->position();
    // With the camera at the icon's own position there is no direction to look in.
    if (towards.sqrMagnitude() < 1e-8f) return;
    // LookRotation points the icon's forward at the camera; the half turn points its back there
    // instead.
    const Quaternion target = Quaternion::LookRotation(towards, Vector3::up) * Quaternion::AngleAxis(180, Vector3::up);
    // This share is linear, so it needs the clamp: at speed 8 a frame of 1/8 s or longer completes
    // the turn.
    iconTransform->SetRotation(Quaternion::Slerp(iconTransform->rotation(), target, std::clamp(dt * rotationSpeed, 0.0f, 1.0f)));
}

void IndicatorHandler::SetIndicatorState(indicatorState state) {
    currentState = state;
    const std::size_t entry = state == indicatorState::PickColor ? 1 : 0;
    if (render::SpriteRenderer* icon = iconIndicator.Get()) {
        // A list that is too short keeps the former sprite and still lets the state and the effect
        // change.
        if (entry < indicatorSprites.size()) {
            icon->sprite = indicatorSprites[entry];
        } else {
            Log::Warning("[IndicatorHandler] The indicator sprite for this state is missing.");
        }
    }
    ApplyEffect();
}

void IndicatorHandler::SetIndicatorVisable(bool show) {
    visible = show;
    if (render::SpriteRenderer* circle = circleIndicator.Get()) circle->SetEnabled(show);
    if (render::SpriteRenderer* icon = iconIndicator.Get()) icon->SetEnabled(show);
    ApplyEffect();
}

void IndicatorHandler::ApplyEffect() {
    if (engine::GameObject* effect = paintingEffect.Get())
        effect->SetActive(visible && currentState == indicatorState::Paint);
}

void IndicatorHandler::ApplyNewPaintColor(Color color) {
    for (const auto& ref : paintingParticles) {
        media::ParticleSystem* particles = ref.Get();
        if (!particles) continue;
        particles->startColor = color;
        auto* renderer = particles->GetComponent<render::Renderer>();
        const std::shared_ptr<render::Material> material = renderer ? renderer->material() : nullptr;
        if (!material) continue;
        // Shaders name their main colour differently, so each name is set only where the material
        // has it.
        for (const char* property : {"_BaseColor", "_Color"})
            if (material->HasProperty(property)) material->SetColor(property, color);
    }
}

void IndicatorHandler::ChangeIndicatorSize(float size) {
    // NaN would pass through the clamp unchanged and end up in the scale. Finite sizes are
    // clamped, so with the default limits 0.4 becomes 1 and 7 becomes 5.
    if (!std::isfinite(size)) return;
    const float s = std::clamp(size, indicatorMinSize, indicatorMaxSize);
    transform()->SetLocalScale(Vector3(s, s, s));
}

}  // namespace hs
