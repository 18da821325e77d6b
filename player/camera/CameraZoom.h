#pragma once

#include "platform/camera/OrbitalFollow.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace hs {

// The paint-mode zoom: 0 is fully out (maxRadius), 1 fully in (minRadius).
class CameraZoom final : public engine::Behaviour {
public:
    engine::Ref<camera::VirtualCamera> tpsVCamera;
    float defaultRadius = 4;
    float minRadius = 2;
    float maxRadius = 6;

    void SE_GameplayManager_PMZoom(float value);
    void B_PaintModeUI_ResetTpsTargetPosition();

protected:
    void Awake() override;

private:
    engine::Ref<camera::OrbitalFollow> orbitalFollow;
};

}  // namespace hs
