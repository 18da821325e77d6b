/*
 * Turns a pan-tilt camera with one finger at a time. Each Update either follows the finger already
 * held in activeTouchId or looks for a new one that begins on the right half of the screen, and
 * the last position carries over between frames so that movement becomes a delta.
 */
#include "player/camera/PanTiltLegacyInputController.h"

#include "platform/engine/World.h"

namespace hs {

void PanTiltLegacyInputController::Update() {
    const engine::InputState& input = world().input();
    for (const engine::Touch& touch : input.touches()) {
        if (activeTouchId != -1) {
            if (touch.fingerId != activeTouchId) continue;
            if (touch.phase == engine::TouchPhase::Moved) {
                const Vector2 delta = touch.position - lastTouchPosition;
                lastTouchPosition = touch.position;
                if (camera::PanTilt* p = panTilt.Get()) {
                    // At the default sensitivity of 0.08, a move of 50 to the right adds 4 to the
                    // pan value.
                    p->PanAxis.Value += delta.x * touchSensitivity;
                    p->TiltAxis.Value -= delta.y * touchSensitivity;
                }
            } else if (touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled) {
                activeTouchId = -1;
            }
            return;
        }
        if (touch.phase == engine::TouchPhase::Began &&
            touch.position.x >= static_cast<float>(input.screenWidth()) * 0.5f) {
            activeTouchId = touch.fingerId;
            lastTouchPosition = touch.position;
            return;
        }
    }
    // Reached when no touch was claimed or followed, so a finger that vanished without an Ended or
    // Canceled phase cannot block the next one.
    activeTouchId = -1;
}

}  // namespace hs
