#include "platform/ui/Canvas.h"

#include <cstddef>
#include <vector>

#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"

namespace hs::ui {

// The canvases of one World and the frame hook that updates them.
struct CanvasPass {
    std::vector<engine::Ref<Canvas>> canvases;
    engine::PhaseHookHandle hook;
    int running = 0;  // passes under way (a handler may force another)

    static CanvasPass& Of(engine::World& world) {
        CanvasPass& pass = world.Slot<CanvasPass>();
        if (!pass.hook.IsActive())
            pass.hook = world.AddPhaseHook(engine::FramePhase::CameraAndUI, [&world] { world.Slot<CanvasPass>().Run(); });
        return pass;
    }

    // By index over the canvases there at the start: one made meanwhile was
    // driven by its OnEnable, and the list is only trimmed outside a pass.
    void Run() {
        if (running == 0) std::erase_if(canvases, [](const engine::Ref<Canvas>& c) { return !c; });
        ++running;
        const std::size_t count = canvases.size();
        for (std::size_t i = 0; i < count; ++i)
            if (Canvas* canvas = canvases[i].Get()) canvas->Drive();
        --running;
    }
};

bool Canvas::isRootCanvas() const {
    for (engine::Transform* t = transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::ForceUpdateCanvases() { CanvasPass::Of(engine::World::Current()).Run(); }

void Canvas::Awake() { CanvasPass::Of(world()).canvases.emplace_back(this); }

void Canvas::OnEnable() { Drive(); }

void Canvas::Drive() {
    if (!isActiveAndEnabled()) return;
    // Rectangles change size through their setters, which look at their own
    // subtree at once, through the screen (the size set below) or through a
    // change of the hierarchy's shape (a parent, a rectangle added or
    // removed). With the shape as it was at the last look, and the screen
    // size set below, nothing under the canvas can have changed unseen.
    // Activation does not change a size, so it needs no look either.
    const std::uint64_t epoch = world().hierarchyEpoch();
    const bool sameShape = drivenEpoch_ == epoch;
    if (!sameShape) isRoot_ = isRootCanvas();
    if (!isRoot_) {
        drivenEpoch_ = epoch;
        return;
    }
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;  // removed by hand
    Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetAnchoredPosition({screen.x / 2, screen.y / 2});
    rt->SetSizeDelta(screen);  // tells the subtree when the screen changed
    if (sameShape) return;
    drivenEpoch_ = epoch;  // before the look: a handler's change is looked at next time
    rt->CheckDimensions();  // catches what moved under it since
}

}  // namespace hs::ui
