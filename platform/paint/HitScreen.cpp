/*
 * Turns held pointers into brush stamps: Update gathers the screen points, and PaintAt casts each
 * one through the camera and hands the hit to the brush. Nothing is kept between frames, so a drag
 * leaves separate stamps, not a swept line.
 */
#include "platform/paint/HitScreen.h"

#include "platform/camera/Camera.h"
#include "platform/core/Quaternion.h"
#include "platform/paint/PaintDecal.h"
#include "platform/paint/PaintableMesh.h"
#include "platform/paint/PaintableTexture.h"
#include "platform/paint/PointerMouse.h"
#include "platform/paint/PointerTouch.h"
#include "platform/physics/Physics.h"

namespace hs::paint {

bool HitScreen::PaintAt(Vector2 screenPoint) const {
    if (!camera || !brush) return false;
    Ray ray = camera->ScreenPointToRay(Vector3(screenPoint.x, screenPoint.y, 0));
    physics::RaycastHit hit;
    if (!physics::Physics::Raycast(ray, hit, physics::Physics::kInfinity, layerMask)) return false;
    engine::GameObject* object = hit.gameObject();
    if (!object) return false;
    auto* mesh = object->GetComponentInParent<PaintableMesh>();
    auto* texture = object->GetComponentInParent<PaintableTexture>();
    if (!mesh || !texture) return false;
    Vector3 into = hit.normal * -1.0f;
    Vector3 up = camera->transform()->up();
    // When the view's up axis is parallel to the normal, as for a floor under a level camera, the
    // cross product is near zero and fixes no roll, so the camera's right axis stands in.
    if (Vector3::Cross(into, up).sqrMagnitude() < 1e-8f) up = camera->transform()->right();
    Quaternion facing = Quaternion::LookRotation(into, up);
    return brush->HandleHitPoint(false, priority, hit.point + hit.normal * normalOffset, facing, *mesh, *texture);
}

void HitScreen::Update() {
    // While the reference is unset this lookup runs each frame, so a pointer added later is picked
    // up.
    PointerMouse* m = mouse ? mouse.Get() : GetComponent<PointerMouse>();
    PointerTouch* t = touch ? touch.Get() : GetComponent<PointerTouch>();
    if (t) {
        for (const auto& held : t->HeldTouches()) PaintAt(held.screenPosition);
    }
    if (m && m->PaintingHeld()) PaintAt(m->Position());
}

}  // namespace hs::paint
