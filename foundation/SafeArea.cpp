/*
 * All triggers lead to Refresh, which compares the captured area and the current screen with the
 * last ones applied, then has ApplySafeArea write the panel's anchors as fractions of the screen.
 * Update polls without force, so an unchanged frame writes nothing; enabling, resizing and the
 * coroutines force a write. The captured area lives in a World slot, so whichever panel asks first
 * sets it for the others.
 */
#include "foundation/SafeArea.h"

#include <cmath>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Screen.h"

namespace hs {

namespace {

// Shared by every panel of one run of the app.
struct InitialSafeArea {
    // Kept apart from the rectangle so that even an empty first reading counts as captured.
    bool HasInitialSafeArea = false;
    Rect area;
};

bool SameRect(const Rect& a, const Rect& b) { return a.Equals(b); }

}  // namespace

void SafeArea::Awake() {
    Panel = GetComponent<ui::RectTransform>();
    if (!Panel) {
        Log::Error("Cannot apply safe area - no RectTransform found on " + name());
        // Without a panel there is nothing to fit, so the per-frame polling is switched off too.
        SetEnabled(false);
        return;
    }
    Refresh(true);
}

void SafeArea::OnEnable() {
    QueueDelayedRefresh();
    Refresh(true);
}

void SafeArea::Start() {
    QueueDelayedRefresh();
    StartCoroutine(LateRefreshRoutine());
}

void SafeArea::Update() { Refresh(false); }

void SafeArea::OnApplicationFocus(bool) { QueueDelayedRefresh(); }

void SafeArea::OnApplicationPause(bool) { QueueDelayedRefresh(); }

void SafeArea::OnRectTransformDimensionsChange() {
    if (isActiveAndEnabled()) Refresh(true);
}

void SafeArea::QueueDelayedRefresh() {
    if (!isActiveAndEnabled()) return;
    // Restarting leaves one run at a time: a burst of focus and pause events gives eight more
    // frames counted from the last event.
    StopCoroutine(DelayedRefresh);
    DelayedRefresh = StartCoroutine(DelayedRefreshRoutine());
}

engine::Coroutine SafeArea::DelayedRefreshRoutine() {
    Refresh(true);
    for (int i = 0; i < DelayedRefreshFrameCount; ++i) {
        co_await engine::WaitForNextFrame();
        // Brings the canvases up to date before the anchors are written again.
        ui::Canvas::ForceUpdateCanvases();
        Refresh(true);
    }
    // Forgets the finished run, so the next queueing does not try to stop it.
    DelayedRefresh = {};
}

// Its handle is not stored in DelayedRefresh, so queueing a new delayed refresh does not cancel
// this one.
engine::Coroutine SafeArea::LateRefreshRoutine() {
    co_await engine::WaitForSeconds(10);
    Refresh(true);
}

Rect SafeArea::GetSafeArea() {
    InitialSafeArea& initial = world().Slot<InitialSafeArea>();
    if (!initial.HasInitialSafeArea) {
        initial.area = ui::Screen::safeArea();
        initial.HasInitialSafeArea = true;
        if (Logging)
            Log::Info(Format("Initial safe area captured by {0}: x={1}, y={2}, w={3}, h={4} on full extents w={5}, h={6}",
                             name(), initial.area.x, initial.area.y, initial.area.width, initial.area.height,
                             ui::Screen::width(), ui::Screen::height()));
    }
    return initial.area;
}

void SafeArea::Refresh(bool force) {
    if (!Panel) return;
    Rect area = GetSafeArea();
    Vector2Int screen{ui::Screen::width(), ui::Screen::height()};
    engine::ScreenOrientation orientation = ui::Screen::orientation();
    // The anchor check catches anchors changed by other code while the area, size and orientation
    // stayed the same.
    if (!force && SameRect(area, LastSafeArea) && screen == LastScreenSize && orientation == LastOrientation &&
        AnchorsMatch(area))
        return;
    LastScreenSize = screen;
    LastOrientation = orientation;
    ApplySafeArea(area);
}

void SafeArea::ApplySafeArea(Rect area) {
    // Stored before the anchors are checked, so an area that yields none is not taken for a new
    // one on each frame.
    LastSafeArea = area;
    Vector2 anchorMin, anchorMax;
    if (!TryGetAnchors(area, anchorMin, anchorMax)) return;
    Panel->SetAnchorMin(anchorMin);
    Panel->SetAnchorMax(anchorMax);
    if (Logging) {
        Rect conformed = Conform(area);
        Log::Info(Format("New safe area applied to {0}: x={1}, y={2}, w={3}, h={4} on full extents w={5}, h={6}",
                         name(), conformed.x, conformed.y, conformed.width, conformed.height, ui::Screen::width(),
                         ui::Screen::height()));
    }
}

// An axis that is switched off spans the whole screen, which gives it the anchors 0 and 1.
Rect SafeArea::Conform(Rect area) const {
    if (!ConformX) {
        area.x = 0;
        area.width = static_cast<float>(ui::Screen::width());
    }
    if (!ConformY) {
        area.y = 0;
        area.height = static_cast<float>(ui::Screen::height());
    }
    return area;
}

bool SafeArea::TryGetAnchors(Rect area, Vector2& anchorMin, Vector2& anchorMax) const {
    float width = static_cast<float>(ui::Screen::width());
    float height = static_cast<float>(ui::Screen::height());
    if (width <= 0 || height <= 0) return false;
    area = Conform(area);
    // On a 1000 by 2000 screen, an area at (0, 100) sized 1000 by 1800 gives (0, 0.05) and (1,
    // 0.95).
    anchorMin = {area.x / width, area.y / height};
    anchorMax = {(area.x + area.width) / width, (area.y + area.height) / height};
    return anchorMin.x >= 0 && anchorMin.y >= 0 && anchorMax.x >= 0 && anchorMax.y >= 0;
}

bool SafeArea::AnchorsMatch(Rect area) const {
    Vector2 anchorMin, anchorMax;
    // With no usable anchors there is nothing to write, so this counts as a match and unforced
    // refreshes stay idle.
    if (!TryGetAnchors(area, anchorMin, anchorMax)) return true;
    auto near = [](float a, float b) { return std::fabs(a - b) <= AnchorTolerance; };
    Vector2 panelMin = Panel->anchorMin(), panelMax = Panel->anchorMax();
    return near(anchorMin.x, panelMin.x) && near(anchorMin.y, panelMin.y) && near(anchorMax.x, panelMax.x) &&
           near(anchorMax.y, panelMax.y);
}

}  // namespace hs
