/*
 * Plays one hider's visit to paint mode through touches, taps and keys, then compares the painted
 * body across the phones. Painter::Run goes in a fixed order: bind to the phone's objects, stand
 * on the ground, open paint mode, try the jump key, pick a floor colour, paint the body, close.
 * Each step leaves the state the next one needs, and the first failure writes its reason and ends
 * the script. PaintModePlay::Run then lets the strokes reach the other phones and takes the first
 * phone's copy as the reference, using the hider's name and texel that Painter recorded.
 */
#include "app/PaintModePlay.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "app/PaintedBodies.h"
#include "app/ScriptedPlayer.h"
#include "camouflage/NetworkPosePaintSync.h"
#include "camouflage/PaintModeHandler.h"
#include "camouflage/SceneColorDropPicker.h"
#include "platform/camera/Camera.h"
#include "platform/core/Format.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/ui/Button.h"
#include "platform/ui/FindChild.h"
#include "platform/ui/PointerEvents.h"
#include "player/GameplayButtonsUI.h"
#include "player/PlayerSpawner.h"
#include "player/ThirdPersonController.h"
#include "player/camera/CameraManager.h"
#include "scenes/GameLayers.h"
#include "scenes/PaintInterfaceScene.h"

namespace hs {

namespace {

// Differs from the pointer 0 that TapButton uses, so scene touches and button taps have separate
// ids.
constexpr int kFinger = 1;

// Seven characters and the terminator fill the buffer exactly: red 255, green 128, blue 0 gives
// "#FF8000".
std::string Html(Color32 c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
    return text;
}

// The script acting on the painter's phone, inside its World.
class Painter {
public:
    // Keeps references to the sim, phone and stream, so all three must outlive the script.
    Painter(engine::testing::Sim& sim, const PaintModePlay::Phone& phone, double frameSeconds, std::ostream& out)
        : sim_(sim), phone_(phone), frame_(frameSeconds), out_(out) {}

    // Bind comes first because the later steps use panel_, me_ and handler_ without checking them
    // again. TapButton steps a frame before it returns, so IsInPaintMode is read after the tap has
    // had a frame to act.
    bool Run() {
        if (!Bind()) return false;
        if (!StandOnTheGround()) return false;
        if (!TapButton(*panel_->hiderButtonsParent, PaintInterfaceScene::PaintButtonName) || !panel_->IsInPaintMode())
            return Fail("the paint button did not open paint mode");
        phone_.say("opens paint mode");
        Frames(60);  // the paint camera settles
        if (!JumpKeyDoesNothing() || !PickFromFloor() || !PaintBody()) return false;
        if (!TapButton(*panel_->paintUI, PaintInterfaceScene::CloseButtonName) || panel_->IsInPaintMode())
            return Fail("the close button did not leave paint mode");
        phone_.say("closes paint mode");
        return true;
    }

    // Where the finger touched the body, in the pose image's texels.
    int texelX = 0, texelY = 0;
    std::string hider;

private:
    // Returns false so that a step can report its reason and give up in one statement.
    bool Fail(const std::string& why) {
        out_ << "hideseek: " << phone_.name << ": " << why << ".\n";
        return false;
    }

    void Frames(int count) { sim_.StepFrames(count, frame_); }

    // Runs f with the painter's World current and hands back its result. Frames are stepped
    // between such calls, not within them, so the scope does not stay open while the sim advances
    // the phones.
    template <typename F>
    auto In(F&& f) {
        engine::WorldScope scope(*phone_.world);
        return f();
    }

    // The search includes inactive panels, and the last one found is kept. The listeners are added
    // before any touch, so started_ and ended_ count the whole script, the eyedropper's touch
    // included.
    bool Bind() {
        return In([&] {
            for (GameplayButtonsUI* panel : phone_.world->FindObjectsOfType<GameplayButtonsUI>(true)) panel_ = panel;
            me_ = ScriptedPlayer::LocalPlayer();
            handler_ = panel_ && panel_->paintUI ? panel_->paintUI->GetComponent<PaintModeHandler>() : nullptr;
            if (!panel_ || !me_ || !handler_) return Fail("no gameplay panel, paint interface or own player");
            hider = me_->PlayerName();
            handler_->onPaintingStarted.AddListener([this] { ++started_; });
            handler_->onPaintingEnded.AddListener([this] { ++ended_; });
            return true;
        });
    }

    // A hider still on a wall lets go first: a pose, and so paint mode's
    // body, needs room to stand, and the wall's buttons have no paint button.
    bool StandOnTheGround() {
        auto state = [&] {
            return In([&] {
                const ThirdPersonController* controller = ScriptedPlayer::Controller();
                return std::pair{ScriptedPlayer::IsClinging(), controller && controller->IsGrounded()};
            });
        };
        // The missing paint button is checked while the hider still clings, since letting go ends
        // the state under test.
        if (state().first) {
            if (PaintButtonShown()) return Fail("the paint button is offered while the hider clings to a wall");
            phone_.say("finds no paint button while it clings to the wall");
            In([&] {
                phone_.world->input().PressKey(engine::KeyCode::LeftShift);
                phone_.world->input().ReleaseKey(engine::KeyCode::LeftShift);
            });
            phone_.say("lets go of the wall");
        }
        // Both conditions must hold in the same frame, because a hider that has let go may still
        // be falling. The state is read before each step, so one already standing costs no frames;
        // otherwise the wait is up to 300 frames, five seconds at 1/60.
        for (int frame = 0; frame < 300; ++frame) {
            const auto [clinging, grounded] = state();
            if (!clinging && grounded) return true;
            Frames(1);
        }
        return Fail("the hider is not standing on the ground before paint mode");
    }

    // Paint mode hides the jump button; its key must not jump or cling either.
    bool JumpKeyDoesNothing() {
        auto height = [&] { return In([&] { return me_->transform()->position().y; }); };
        const float before = height();
        float highest = before;
        In([&] { phone_.world->input().PressKey(engine::KeyCode::Space); });
        // The highest point is kept, not the last, because a jump could rise and land again within
        // these 40 frames.
        for (int frame = 0; frame < 40; ++frame) {
            Frames(1);
            highest = std::max(highest, height());
        }
        In([&] { phone_.world->input().ReleaseKey(engine::KeyCode::Space); });
        Frames(20);
        // A rise up to 0.05 is tolerated: from 1.00 to 1.04 passes, to 1.10 fails. Clinging is
        // tested after the key is up and 20 more frames have run.
        if (highest - before > 0.05f || In([] { return ScriptedPlayer::IsClinging(); }))
            return Fail("the jump key jumped or clung in paint mode");
        phone_.say("presses the jump key in paint mode and stays standing");
        return true;
    }

    bool PaintButtonShown() {
        return In([&] {
            engine::Transform* found =
                ui::FindChildByName(*panel_->hiderButtonsParent->transform(), PaintInterfaceScene::PaintButtonName);
            return found && found->gameObject()->activeInHierarchy();
        });
    }

    // Refuses a button that is missing, hidden or not interactable, so a true result means a
    // player could have pressed it. A frame is stepped in either case, and callers check the
    // effect themselves.
    bool TapButton(engine::GameObject& parent, const char* name) {
        const bool tapped = In([&] {
            engine::Transform* found = ui::FindChildByName(*parent.transform(), name);
            auto* button = found ? found->gameObject()->GetComponent<ui::Button>() : nullptr;
            if (!button || !button->IsInteractable() || !found->gameObject()->activeInHierarchy()) return false;
            ui::VirtualPointer(0).Tap(*found->gameObject());
            return true;
        });
        Frames(1);
        return tapped;
    }

    // Null when the player has no camera rig; OnScreen then treats every point as off screen.
    camera::Camera* Camera() const {
        CameraManager* rig = me_->cameraManager.Get();
        return rig ? rig->GetActive() : nullptr;
    }

    // A point's place on the screen, when it is in front of the camera and on it.
    std::optional<Vector2> OnScreen(Vector3 world) const {
        camera::Camera* camera = Camera();
        if (!camera) return std::nullopt;
        const Vector3 p = camera->WorldToScreenPoint(world);
        // A point behind the camera can still project to plausible x and y, so z is tested too.
        // The upper edges are excluded: on a screen 1280 wide, x 1279.5 passes and 1280 does not.
        if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x >= camera->pixelWidth() || p.y >= camera->pixelHeight())
            return std::nullopt;
        return Vector2(p.x, p.y);
    }

    // Frames run between down, move and up so that each phase is seen on its own instead of all
    // arriving in one frame. The last three let the release take effect before the caller checks
    // the result.
    void Touch(Vector2 at, Vector2 drag) {
        In([&] { phone_.world->input().BeginTouch(kFinger, at); });
        Frames(2);
        In([&] { phone_.world->input().MoveTouch(kFinger, at + drag); });
        Frames(2);
        In([&] { phone_.world->input().EndTouch(kFinger); });
        Frames(3);
    }

    // The eyedropper on, then a touch on the floor beside the hider.
    bool PickFromFloor() {
        if (!TapButton(*panel_->paintUI, PaintInterfaceScene::EyeDropperButtonName))
            return Fail("the eyedropper button is missing");
        const std::optional<Vector2> floor = In([&]() -> std::optional<Vector2> {
            const Vector3 feet = me_->transform()->position();
            // Flattening the direction keeps the candidate points at the height of the feet,
            // however high the camera is.
            Vector3 toCamera = Camera() ? Camera()->transform()->position() - feet : Vector3::forward;
            toCamera.y = 0;
            toCamera = toCamera.normalized();
            const Vector3 side = Vector3::Cross(Vector3::up, toCamera);
            // Tries nine points and takes the first on screen. With the camera along +z, side is
            // +x, so the first try is 0.8 in x and 1.2 in z from the feet. Points off to a side
            // come before the one straight ahead.
            for (float along : {1.2f, 0.8f, 1.6f})
                for (float across : {0.8f, -0.8f, 0.0f})
                    if (auto at = OnScreen(feet + toCamera * along + side * across)) return at;
            return std::nullopt;
        });
        if (!floor) return Fail("the floor is not on screen in paint mode");
        Touch(*floor, Vector2(0, 0));
        return In([&] {
            SceneColorDropPicker* picker = SceneColorDropPicker::Instance();
            if (!picker || !picker->HasPickedColor()) return Fail("the eyedropper picked nothing");
            // A pick must also hand control back: the eyedropper is off and painting is enabled
            // again, or the finger in PaintBody would not paint.
            if (handler_->IsEyedropperInUse() || !handler_->PaintingEnabled())
                return Fail("paint mode stayed in the eyedropper after the pick");
            engine::GameObject* from = picker->PickedObject();
            picked_ = Color32(picker->PickedColor());
            phone_.say("picks " + Html(picked_) + " from the " + (from ? from->name() : std::string("scene")) +
                       " with the eyedropper");
            return true;
        });
    }

    // A finger on the body's side that faces the camera: down, a short drag, up.
    bool PaintBody() {
        NetworkPosePaintSync* sync = In([&] { return me_->GetComponent<NetworkPosePaintSync>(); });
        const std::optional<Vector2> body = In([&]() -> std::optional<Vector2> {
            paint::PaintableMesh* pose = sync ? sync->PoseMesh() : nullptr;
            camera::Camera* camera = Camera();
            if (!pose || !camera) return std::nullopt;
            const Vector3 centre = pose->transform()->TransformPoint(Vector3(0, 0.45f, 0));
            Vector3 toCamera = camera->transform()->position() - centre;
            toCamera.y = 0;
            // Moves from the body's middle 0.2 towards the camera, so the finger lands on the side
            // in view.
            const auto at = OnScreen(centre + toCamera.normalized() * 0.2f);
            if (!at) return at;
            // The touch's texel, from the ray the painter casts.
            physics::RaycastHit hit;
            // The mask keeps only the PaintTarget layer, so nothing on other layers can stop the
            // ray before the body.
            if (!physics::Physics::Raycast(camera->ScreenPointToRay(Vector3(at->x, at->y, 0)), hit,
                                           physics::Physics::kInfinity, 1 << GameLayers::PaintTarget))
                return std::nullopt;
            paint::PaintableTexture* texture = sync->PoseTexture();
            // Scales the hit's coordinate to a texel. On a texture 256 wide, 0.5 gives 128, while
            // 1.0 gives 256 and is clamped to 255, the last column.
            texelX = std::clamp(static_cast<int>(hit.textureCoord.x * static_cast<float>(texture->width)), 0,
                                texture->width - 1);
            texelY = std::clamp(static_cast<int>(hit.textureCoord.y * static_cast<float>(texture->height)), 0,
                                texture->height - 1);
            return at;
        });
        if (!body) return Fail("the hider's body is not under the finger in paint mode");
        Touch(*body, Vector2(0, 12));
        // Exactly one of each shows that the drag was a single stroke and that the earlier
        // eyedropper touch painted nothing.
        if (started_ != 1 || ended_ != 1) return Fail("painting did not start and end once with the finger");
        phone_.say("paints its body with the finger");
        return true;
    }

    engine::testing::Sim& sim_;
    const PaintModePlay::Phone& phone_;
    double frame_;
    std::ostream& out_;
    GameplayButtonsUI* panel_ = nullptr;
    PlayerSpawner* me_ = nullptr;
    PaintModeHandler* handler_ = nullptr;
    Color32 picked_;
    int started_ = 0;
    int ended_ = 0;
};

// The colour this phone's copy of the hider shows at the texel.
std::optional<Color32> SeenAt(engine::World& world, const std::string& hider, int x, int y) {
    engine::WorldScope scope(world);
    // The first valid player with the name settles the answer. No such player, or one without a
    // current pose texture, gives no colour, which is reported as "nowhere".
    for (const auto& ref : PlayerSpawner::ActiveSpawners()) {
        PlayerSpawner* player = ref.Get();
        if (!player || !player->IsNetworkObjectValid() || player->PlayerName() != hider) continue;
        auto* sync = player->GetComponent<NetworkPosePaintSync>();
        paint::PaintableTexture* texture = sync ? sync->PoseTexture() : nullptr;
        if (!texture || !texture->Current()) return std::nullopt;
        return texture->Current()->image().Get32(x, y);
    }
    return std::nullopt;
}

}  // namespace

bool PaintModePlay::Run(engine::testing::Sim& sim, const std::vector<Phone>& phones, std::size_t painter,
                        double frameSeconds, std::ostream& out) {
    // An index past the last phone means there is no painter, which counts as success.
    if (painter >= phones.size()) return true;
    Painter script(sim, phones[painter], frameSeconds, out);
    if (!script.Run()) return false;
    // About one simulated second, whatever the frame length: some 60 frames at 1/60.
    sim.StepFrames(static_cast<int>(1.0 / frameSeconds), frameSeconds);  // the strokes travel

    const auto host = PaintedBodies::PoseImages(*phones.front().world);
    const auto hostImage = host.find(script.hider);
    // Also guards the comparison below, which may read hostImage only when the host has an entry
    // for the hider.
    bool same = hostImage != host.end();
    if (!same) out << "hideseek: the host does not show " << script.hider << "'s paint.\n";
    for (const Phone& phone : phones) {
        const auto seen = PaintedBodies::PoseImages(*phone.world);
        const auto image = seen.find(script.hider);
        // Only for the message; the verdict rests on comparing the PoseImages entries, not on this
        // one texel.
        const std::optional<Color32> colour = SeenAt(*phone.world, script.hider, script.texelX, script.texelY);
        const bool matches = same && image != seen.end() && image->second == hostImage->second;
        phone.say(Format("sees {0}'s body painted {1} where the finger touched it, {2}", script.hider,
                         colour ? Html(*colour) : std::string("nowhere"),
                         matches ? "as the host shows it" : "unlike the host"));
        if (!matches) {
            out << "hideseek: " << phone.name << " does not show " << script.hider << "'s paint as the host does.\n";
            same = false;
        }
    }
    return same;
}

}  // namespace hs
