/*
 * Turns the local camera rig to a given look, puts the resulting picture into one line of text,
 * and checks that picture against the player's role. The functions keep no state: each fetches the
 * rig, camera or player afresh through static accessors, so the right World must be current when
 * they are called. Describe and Problem both walk the name plates of the active spawners, but the
 * first asks what can be seen and the second what is allowed.
 */
#include "app/CameraView.h"

#include <cmath>

#include "platform/camera/CameraBrain.h"
#include "platform/core/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "player/PlayerNameScreenUI.h"
#include "player/PlayerSpawner.h"
#include "player/camera/CameraManager.h"
#include "player/camera/NetworkCameraInputProvider.h"

namespace hs {

namespace {

camera::CameraBrain* BrainOf(const CameraManager& rig) {
    return rig.mainLocalCamera ? rig.mainLocalCamera->GetComponent<camera::CameraBrain>() : nullptr;
}

std::string Point(Vector3 p) { return Format("({0:F1}, {1:F1}, {2:F1})", p.x, p.y, p.z); }

// A plate may be allowed and yet faded out to alpha 0, where nobody can read it, so both are
// tested.
bool Shown(const PlayerNameScreenUI& plate) { return plate.AllowedVisible() && plate.Alpha() > 0; }

}  // namespace

void CameraView::Follow(const LocalCameraAim& look) {
    CameraManager* rig = CameraManager::Instance();
    if (!rig) return;
    if (rig->IsFpsMode()) {
        if (camera::PanTilt* panTilt = rig->FpsPanTilt()) {
            // The value is written straight to the axis, so it goes through the axis's own
            // ClampValue first.
            panTilt->PanAxis.Value = panTilt->PanAxis.ClampValue(look.yaw);
            panTilt->TiltAxis.Value = panTilt->TiltAxis.ClampValue(look.pitch);
        }
    } else if (camera::OrbitalFollow* orbit = rig->GetTpsOrbitalFollowCam()) {
        // Only the yaw reaches the orbit; the pitch of the look is not used in third person.
        orbit->HorizontalAxis.Value = orbit->HorizontalAxis.ClampValue(look.yaw);
    }
}

std::string CameraView::Describe() {
    CameraManager* rig = CameraManager::Instance();
    camera::Camera* cam = NetworkCameraInputProvider::LocalCamera();
    if (!rig || !cam) return "has no camera";
    // Set first because the call's result is not looked at: if it writes nothing, the line reads
    // yaw 0, pitch 0.
    float yaw = 0, pitch = 0;
    NetworkCameraInputProvider::TryGetLocalAngles(yaw, pitch);
    std::string line = Format("looks through its {0} camera from {1}, yaw {2:F0}, pitch {3:F0}",
                              rig->IsFpsMode() ? "first-person" : "third-person", Point(cam->transform()->position()),
                              yaw, pitch);
    std::string names;
    for (const auto& ref : PlayerSpawner::ActiveSpawners()) {
        const PlayerSpawner* s = ref.Get();
        const PlayerNameScreenUI* plate = s ? s->ScreenNameUI() : nullptr;
        if (!plate || !Shown(*plate) || !plate->nameText) continue;
        const Vector3 screen = cam->WorldToScreenPoint(plate->Target()->position());
        // The edges count as on screen: with a width of 1080, a name at x 1080 is listed and one
        // at 1081 is skipped.
        if (screen.x < 0 || screen.y < 0 || screen.x > static_cast<float>(cam->pixelWidth()) ||
            screen.y > static_cast<float>(cam->pixelHeight()))
            continue;  // in front, but off the edges of the screen
        names += (names.empty() ? "" : ", ") + plate->nameText->text() +
                 Format(" at ({0:F0}, {1:F0})", screen.x, screen.y);
    }
    return line + "; names on screen: " + (names.empty() ? "none" : names);
}

// The first check that fails gives the answer, and the later ones rely on the rig being this
// player's own.
std::optional<std::string> CameraView::Problem() {
    CameraManager* rig = CameraManager::Instance();
    PlayerSpawner* me = PlayerSpawner::GetLocalPlayerSpawner();
    if (!me) return std::nullopt;  // nobody to look through
    if (!rig || rig != me->cameraManager.Get()) return std::string("does not look through its own camera rig");
    camera::CameraBrain* brain = BrainOf(*rig);
    camera::VirtualCamera* live = brain ? brain->ActiveVirtualCamera() : nullptr;
    camera::VirtualCamera* expected = rig->IsFpsMode() ? rig->FpsVCamera() : rig->TpsVCamera();
    // Without a brain the live camera is null, which differs from any expected camera the rig has.
    if (live != expected) return std::string("shows another camera than its role's");
    // A hunter in third person (true, false) and a non-hunter in first person (false, true) both
    // fail here.
    if ((me->GetEnsemble() == PlayerEnsemble::Hunter) != rig->IsFpsMode())
        return std::string("looks in the wrong mode for its role");
    for (const auto& ref : PlayerSpawner::ActiveSpawners()) {
        const PlayerSpawner* s = ref.Get();
        const PlayerNameScreenUI* plate = s ? s->ScreenNameUI() : nullptr;
        // Alpha is left out on purpose of the test: permission alone counts, even while the plate
        // is faded. The player's own plate passes because both states are the same.
        if (plate && plate->AllowedVisible() && s->NetworkedPlayerState() != me->NetworkedPlayerState())
            return "shows the name of " + s->PlayerName() + ", who plays the other side";
    }
    return std::nullopt;
}

}  // namespace hs
