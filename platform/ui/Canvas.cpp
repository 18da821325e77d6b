#include "platform/ui/Canvas.h"

#include <vector>

#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"

namespace hs::ui {

namespace {

// The canvases of one World and the frame hook that updates them.
struct CanvasPass {
    std::vector<engine::Ref<Canvas>> canvases;
    engine::PhaseHookHandle hook;
};

void Drive(Canvas& canvas) {
    if (!canvas.isActiveAndEnabled() || !canvas.isRootCanvas()) return;
    auto* rt = canvas.GetComponent<RectTransform>();
    if (!rt) return;  // removed by hand
    Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetAnchoredPosition({screen.x / 2, screen.y / 2});
    rt->SetSizeDelta(screen);  // tells the subtree when the screen changed
    rt->CheckDimensions();     // and catches what moved under it since
}

void UpdateAll(CanvasPass& pass) {
    std::erase_if(pass.canvases, [](const engine::Ref<Canvas>& c) { return !c; });
    std::vector<engine::Ref<Canvas>> canvases = pass.canvases;
    for (const auto& c : canvases)
        if (Canvas* canvas = c.Get()) Drive(*canvas);
}

CanvasPass& PassOf(engine::World& world) {
    CanvasPass& pass = world.Slot<CanvasPass>();
    if (!pass.hook.IsActive())
        pass.hook = world.AddPhaseHook(engine::FramePhase::CameraAndUI, [&world] { UpdateAll(world.Slot<CanvasPass>()); });
    return pass;
}

}  // namespace

bool Canvas::isRootCanvas() const {
    for (engine::Transform* t = transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::ForceUpdateCanvases() { UpdateAll(PassOf(engine::World::Current())); }

void Canvas::Awake() {
    PassOf(world()).canvases.emplace_back(this);
}

void Canvas::OnEnable() { Drive(*this); }

}  // namespace hs::ui
