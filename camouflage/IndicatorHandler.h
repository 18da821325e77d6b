#pragma once

#include <memory>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/media/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

namespace hs::camera {
class Camera;
}

namespace hs {

// The brush indicator on the painted surface: a circle lying on it, an
// icon turned towards the camera and an effect in the paint colour.
class IndicatorHandler final : public engine::Behaviour {
public:
    enum class indicatorState { Paint = 0, PickColor = 1 };

    engine::Ref<render::SpriteRenderer> circleIndicator;
    engine::Ref<render::SpriteRenderer> iconIndicator;
    float rotationSpeed = 8;
    // Entry 0 while painting, entry 1 while picking a colour.
    std::vector<std::shared_ptr<render::Sprite>> indicatorSprites;
    engine::Ref<engine::GameObject> paintingEffect;
    std::vector<engine::Ref<media::ParticleSystem>> paintingParticles;
    float indicatorMinSize = 1;
    float indicatorMaxSize = 5;
    engine::Ref<camera::Camera> cam;
    indicatorState currentState = indicatorState::Paint;

    void HandleMovement(Vector3 position, Vector3 direction);
    void SetIndicatorState(indicatorState state);
    void SetIndicatorVisable(bool visible);
    void ApplyNewPaintColor(Color color);
    void ChangeIndicatorSize(float size);

    bool IsVisible() const { return visible; }
    // The rotation that looks along `normal` with the camera's up (or its
    // right, or a fallback axis) as up; never undefined.
    static Quaternion SurfaceRotation(Vector3 normal, const camera::Camera* camera);

protected:
    void Start() override;

private:
    void ApplyEffect();

    bool visible = false;
};

}  // namespace hs
