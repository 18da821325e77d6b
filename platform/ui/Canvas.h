#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "platform/engine/Behaviour.h"
#include "platform/ui/RectTransform.h"

namespace hs::ui {

struct CanvasPass;

// The root of a piece of UI drawn over the screen. A canvas with no canvas
// above it sizes its RectTransform to the screen, so everything anchored
// under it follows the screen's size. The UI pass of each frame does that
// and tells rectangles whose size changed (see RectTransform); a behaviour
// that needs it sooner calls ForceUpdateCanvases.
class Canvas : public engine::Behaviour {
public:
    using RequiredComponents = std::tuple<RectTransform>;
    static constexpr bool kDisallowMultiple = true;

    bool isRootCanvas() const;

    // The UI pass, now, for every enabled canvas of the current World.
    static void ForceUpdateCanvases();

protected:
    void Awake() override;
    void OnEnable() override;

private:
    friend struct CanvasPass;
    // Sizes a root canvas to the screen and looks for size changes under it;
    // the look is skipped while the hierarchy keeps its shape.
    void Drive();

    // The hierarchy epoch at which isRoot_ was found and the subtree looked at.
    std::optional<std::uint64_t> drivenEpoch_;
    bool isRoot_ = true;
};

}  // namespace hs::ui
