/*
 * Moves name plates across the screen to follow points in the 3D world, in one pass per World and
 * frame. Enabling a plate adds it to the World's NamePlatePass, and disabling or destroying it
 * takes it out; the pass's phase hook calls UpdateScreenPosition on the plates that are active.
 * Init has to supply the anchor and canvas before the next pass, since a plate lacking either
 * destroys its own object. Hiding works through the canvas group's alpha, so a hidden plate stays
 * enabled and keeps being checked.
 */
#include "player/PlayerNameScreenUI.h"

#include <algorithm>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace hs {

namespace {

// The plates of one World, placed in the camera and UI pass. The pass walks
// the list by index over the plates there at its start (a plate made
// meanwhile waits for the next frame); a plate that leaves meanwhile is
// cleared in place and the list trimmed after the walk.
struct NamePlatePass {
    std::vector<engine::Ref<PlayerNameScreenUI>> plates;
    engine::PhaseHookHandle hook;
    bool running = false;

    void Run() {
        running = true;
        bool gone = false;
        const std::size_t count = plates.size();
        for (std::size_t i = 0; i < count; ++i) {
            PlayerNameScreenUI* plate = plates[i].Get();
            if (!plate) gone = true;
            else if (plate->isActiveAndEnabled()) plate->UpdateScreenPosition();
        }
        running = false;
        // Drops the entries emptied by Remove and those whose plate no longer exists.
        if (gone) std::erase_if(plates, [](const engine::Ref<PlayerNameScreenUI>& r) { return !r; });
    }

    void Remove(PlayerNameScreenUI* plate) {
        auto it = std::find(plates.begin(), plates.end(), engine::Ref<PlayerNameScreenUI>(plate));
        if (it == plates.end()) return;
        // Erasing during the walk would shift later plates down, so one could be skipped and the
        // index could pass the end.
        if (running) it->Reset();
        else plates.erase(it);
    }
};

NamePlatePass& PassOf(engine::World& world) {
    NamePlatePass& pass = world.Slot<NamePlatePass>();
    // Hooked on first use, and again if the hook is no longer active; the callback looks the slot
    // up on each run instead of keeping a reference to it.
    if (!pass.hook.IsActive())
        pass.hook = world.AddPhaseHook(engine::FramePhase::CameraAndUI, [&world] { world.Slot<NamePlatePass>().Run(); });
    return pass;
}

}  // namespace

void PlayerNameScreenUI::Awake() {
    rectTransform = GetComponent<ui::RectTransform>();
    canvasGroup = GetComponent<ui::CanvasGroup>();
    if (!canvasGroup) canvasGroup = gameObject()->AddComponent<ui::CanvasGroup>();
}

void PlayerNameScreenUI::OnEnable() { Subscribe(true); }
void PlayerNameScreenUI::OnDisable() { Subscribe(false); }
void PlayerNameScreenUI::OnDestroy() { Subscribe(false); }

void PlayerNameScreenUI::Subscribe(bool on) {
    // Repeated calls do nothing, so OnDisable followed by OnDestroy removes the plate once, and a
    // plate is not listed twice.
    if (on == subscribedToCanvasRender) return;
    subscribedToCanvasRender = on;
    NamePlatePass& pass = PassOf(world());
    if (on)
        pass.plates.emplace_back(this);
    else
        pass.Remove(this);
}

void PlayerNameScreenUI::Init(engine::Transform* anchor, ui::Canvas* owner, camera::Camera* camera) {
    target = anchor;
    canvas = owner;
    targetCamera = camera;
}

void PlayerNameScreenUI::SetName(const std::string& text) {
    if (ui::Label* label = nameText.Get()) {
        label->SetRichText(false);
        label->SetText(text);
    }
}

void PlayerNameScreenUI::SetHost(bool isHost) {
    if (engine::GameObject* marker = hostIndicator.Get()) marker->SetActive(isHost);
}

void PlayerNameScreenUI::SetPlayerRole(PlayerEnsemble role) {
    if (ui::Label* label = nameText.Get())
        label->SetColor(role == PlayerEnsemble::Hunter ? hunterNameColor : hiderNameColor);
}

void PlayerNameScreenUI::SetAllowedVisible(bool allowed) {
    allowedVisible = allowed;
    // Hiding takes effect at once; showing waits for the next placement, which also checks camera
    // and distance.
    if (!allowed) SetAlpha(0);
}

void PlayerNameScreenUI::SetAlpha(float alpha) {
    if (ui::CanvasGroup* group = canvasGroup.Get()) group->SetAlpha(alpha);
}

void PlayerNameScreenUI::UpdateScreenPosition() {
    engine::Transform* anchor = target.Get();
    if (!anchor || !canvas) {
        world().Destroy(gameObject());
        return;
    }
    camera::Camera* cam = targetCamera.Get();
    if (!allowedVisible || !cam) {
        SetAlpha(0);
        return;
    }
    const Vector3 anchorPosition = anchor->position();
    const Vector3 screen = cam->WorldToScreenPoint(anchorPosition);
    if (maxVisibleDistance > 0 && Vector3::Distance(cam->transform()->position(), anchorPosition) > maxVisibleDistance) {
        SetAlpha(0);
        return;
    }
    const bool inFront = screen.z > 0;
    SetAlpha(inFront ? 1 : 0);
    // Behind the camera the projected x and y mark no usable place, so the plate keeps its last
    // position.
    if (!inFront) return;
    ui::RectTransform* rect = rectTransform.Get();
    ui::RectTransform* parent = rect ? rect->parentRect() : nullptr;
    if (!parent) return;
    // Our canvases are screen-space overlays: no camera in the conversion.
    const Vector2 local = parent->ScreenPointToLocalPoint({screen.x + screenOffset.x, screen.y + screenOffset.y});
    // The plate's own depth is kept; only x and y follow the anchor.
    const Vector3 current = transform()->localPosition();
    transform()->SetLocalPosition({local.x, local.y, current.z});
}

}  // namespace hs
