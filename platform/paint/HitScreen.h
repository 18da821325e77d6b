#pragma once

#include "platform/core/Vector2.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace hs::camera {
class Camera;
}

namespace hs::paint {

class PaintDecal;
class PointerMouse;
class PointerTouch;

// Paints where the pointers meet the scene: each frame, for every held
// finger (in the order they went down) and the held mouse, a ray from the
// camera through that screen point; on a hit whose object (or a parent)
// holds a paintable mesh and texture, the brush stamps at the hit point
// lifted by normalOffset along the normal, facing into the surface.
// Pointers not set are looked up on this object.
class HitScreen : public engine::Behaviour {
public:
    engine::Ref<camera::Camera> camera;
    int layerMask = ~(1 << 2);  // all but the ignore-raycast layer
    float normalOffset = 0;
    int priority = 0;
    engine::Ref<PaintDecal> brush;
    engine::Ref<PointerMouse> mouse;
    engine::Ref<PointerTouch> touch;

    // One stamp through a screen point; true when it painted.
    bool PaintAt(Vector2 screenPoint) const;

protected:
    void Update() override;
};

// A second screen painter setting: how far past the hit area strokes may
// spill (0..1).
class HitScreenCoverage : public engine::Behaviour {
public:
    float brushOverflow = 0;
};

}  // namespace hs::paint
