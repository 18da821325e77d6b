#pragma once

#include <string>
#include <tuple>

#include "foundation/GameTypes.h"
#include "platform/camera/Camera.h"
#include "platform/core/Color.h"
#include "platform/core/Vector2.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace hs {

// One player's name on the screen: placed every frame just before the UI
// is drawn at its anchor's screen point as the local camera sees it, and
// transparent when the anchor is behind the camera, too far away or the
// plate is not allowed. Names are shown as plain text, never as markup.
class PlayerNameScreenUI final : public engine::Behaviour {
public:
    using RequiredComponents = std::tuple<ui::RectTransform>;

    engine::Ref<ui::Label> nameText;
    engine::Ref<engine::GameObject> hostIndicator;
    Vector2 screenOffset;
    float maxVisibleDistance = 80;  // metres; 0 or less: no limit
    Color hiderNameColor{1, 1, 1, 1};
    Color hunterNameColor{1, 0, 0, 1};

    void Init(engine::Transform* anchor, ui::Canvas* canvas, camera::Camera* camera);
    void SetTarget(engine::Transform* anchor) { target = anchor; }
    void SetCamera(camera::Camera* camera) { targetCamera = camera; }
    // The shown name; through a Component the object's own name is still
    // what SetName changes, which is why hiding that overload is wanted here.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif
    void SetName(const std::string& text);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
    void SetHost(bool isHost);
    void SetPlayerRole(PlayerEnsemble role);
    void SetAllowedVisible(bool allowed);

    bool AllowedVisible() const { return allowedVisible; }
    float Alpha() const { return canvasGroup ? canvasGroup->alpha() : 1; }
    camera::Camera* TargetCamera() const { return targetCamera.Get(); }
    engine::Transform* Target() const { return target.Get(); }

    // The placement; the UI pass runs it each frame.
    void UpdateScreenPosition();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Subscribe(bool on);
    void SetAlpha(float alpha);

    engine::Ref<ui::RectTransform> rectTransform;
    engine::Ref<ui::CanvasGroup> canvasGroup;
    engine::Ref<ui::Canvas> canvas;
    engine::Ref<camera::Camera> targetCamera;
    engine::Ref<engine::Transform> target;
    bool allowedVisible = true;
    bool subscribedToCanvasRender = false;
};

}  // namespace hs
