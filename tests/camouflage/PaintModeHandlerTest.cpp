/*
 * Drives paint mode in a small scene with simulated presses and frames, from accepting a stroke to
 * closing the interface. A press takes effect in the next Step: the screen painter hits the body,
 * the texture announces the decal command, and the handler accepts or refuses it and moves the
 * indicator. The eyedropper, the palette and the size slider feed the same brush. The fixture
 * wires these parts by hand and counts the started and ended events, which show whether a gesture
 * was reported once. Some tests skip the input and call the handler directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "camouflage/IndicatorHandler.h"
#include "camouflage/PaintModeHandler.h"
#include "camouflage/SceneColorDropPicker.h"
#include "platform/camera/Camera.h"
#include "platform/core/Log.h"
#include "platform/engine/Sim.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/paint/PaintableMesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace hs {
namespace {

// The painter's mask names this layer and the picker's does not, so the same press can hit the
// body for one and pass through it for the other.
constexpr int kBodyLayer = 10;

std::shared_ptr<render::Mesh> Square() {
    auto mesh = render::Mesh::Create("square");
    mesh->SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
    // The texture covers the square once, so the middle of the body at (0.5, 0.5) lies at pixel
    // (16, 16) of the 32 by 32 texture.
    mesh->SetUVs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3}, 0);
    return mesh;
}

// Paint mode as the room sets it up: a camera 5 in front of a paintable
// body at the origin (on the painter's layer), a green swatch behind it
// for the eyedropper, the paint interface with its brush, pointers,
// painter, slider, palette and indicator. The picker keeps its own
// default: it does not end a gesture on release.
class PaintModeTest : public ::testing::Test {
protected:
    PaintModeTest() : world(sim.AddWorld("paint mode")), scope(world) {
        // Makes the Middle constant the exact centre of the screen, where the camera's ray runs
        // straight to the origin.
        world.input().SetScreen(1920, 1080);
        auto* eye = world.CreateGameObject("Eye");
        eye->transform()->SetPosition({0, 0, -5});
        camera = eye->AddComponent<camera::Camera>();

        auto* swatch = world.CreateGameObject("Swatch");
        // Directly behind the body as the camera sees it, so one screen point serves both painting
        // and picking.
        swatch->transform()->SetPosition({0, 0, 1});
        swatch->AddComponent<physics::BoxCollider>()->SetSize({4, 4, 0.1f});
        auto material = render::Material::Create();
        material->SetColor("_BaseColor", Color::green);
        swatch->AddComponent<render::MeshRenderer>()->SetSharedMaterial(material);

        body = world.CreateGameObject("Body");
        body->SetLayer(kBodyLayer);
        body->AddComponent<render::MeshFilter>()->SetSharedMesh(Square());
        body->AddComponent<physics::MeshCollider>()->SetSharedMesh(Square()->ToCollisionMesh());
        body->AddComponent<paint::PaintableMesh>();
        bodyTexture = body->AddComponent<paint::PaintableTexture>();
        bodyTexture->width = bodyTexture->height = 32;

        picker = world.CreateGameObject("Picker")->AddComponent<SceneColorDropPicker>();
        // Layer 0 alone: the body on layer 10 does not stop the eyedropper's ray on its way to the
        // swatch.
        picker->pickableLayers = 1 << 0;

        auto* indicatorObject = world.CreateGameObject("Indicator");
        indicator = indicatorObject->AddComponent<IndicatorHandler>();
        indicator->circleIndicator = world.CreateGameObject("Circle", indicatorObject->transform())
                                         ->AddComponent<render::SpriteRenderer>();
        indicator->iconIndicator =
            world.CreateGameObject("Icon", indicatorObject->transform())->AddComponent<render::SpriteRenderer>();
        indicator->indicatorSprites = {std::make_shared<render::Sprite>(render::Sprite{"paint", nullptr}),
                                       std::make_shared<render::Sprite>(render::Sprite{"pick", nullptr})};
        indicator->paintingEffect = world.CreateGameObject("Effect", indicatorObject->transform());

        // The painter, slider, palette and preview hang below this object, so closing it switches
        // them off together with the handler.
        ui = world.CreateGameObject("PaintUI");
        handler = ui->AddComponent<PaintModeHandler>();
        group = ui->AddComponent<ui::CanvasGroup>();
        auto* painterObject = world.CreateGameObject("Painter", ui->transform());
        brush = painterObject->AddComponent<paint::PaintDecal>();
        brush->radius = 0.1f;
        brush->hardness = 100;
        mouse = painterObject->AddComponent<paint::PointerMouse>();
        // The handler is given just the mouse pointer further down, yet disabling painting is
        // expected to turn this one off as well.
        touch = painterObject->AddComponent<paint::PointerTouch>();
        painter = painterObject->AddComponent<paint::HitScreen>();
        painter->brush = brush;
        painter->camera = camera;
        painter->layerMask = 1 << kBodyLayer;
        slider = world.CreateGameObject("Slider", ui->transform())->AddComponent<ui::Slider>();
        slider->SetRange(0.5f, 7);
        // Lets a test move the slider alone: setting its value calls the handler, as a drag in the
        // interface would.
        slider->onValueChanged.AddPersistentListener([this](float) { handler->SetBrushSize(); });
        palette = world.CreateGameObject("Palette", ui->transform())->AddComponent<ui::ColorPalette>();
        preview = world.CreateGameObject("Preview", ui->transform())->AddComponent<ui::Image>();

        handler->_CwPaintDecal = brush;
        handler->brushSizeSlider = slider;
        handler->_ColorPicker = palette;
        handler->previewImages = {preview};
        handler->_pointermouse = mouse;
        handler->_hitScreenBase = painter;
        handler->_indicatorHandler = indicator;
        handler->_canvasGroup = group;
        // Counters rather than flags, so a second event for the same gesture is noticed.
        handler->onPaintingStarted.AddListener([this] { ++started; });
        handler->onPaintingEnded.AddListener([this] { ++ended; });
        // Gives the new components a frame before a test acts on them.
        sim.Step(0.02);
    }

    void Step(int frames = 1) { sim.StepFrames(frames, 0.02); }
    // Changes the input state alone. Nothing is painted or picked until the next Step reads it.
    void PressAt(Vector2 screen) {
        world.input().SetMousePosition(screen);
        world.input().PressMouseButton(0);
    }
    // Likewise seen by the handler only in the next frame, which is why the tests step before they
    // expect the end of a gesture.
    void Release() { world.input().ReleaseMouseButton(0); }
    // A texture without a current image counts as unpainted; otherwise any byte that differs from
    // the initial image is paint.
    bool BodyPainted() const { return bodyTexture->Current() && bodyTexture->Current()->image().Bytes() != bodyTexture->initialImage().Bytes(); }

    static constexpr Vector2 Middle{960, 540};
    static constexpr Vector2 Corner{10, 10};  // meets nothing

    // Declared before world and scope because both are built from it, and destroyed after them for
    // the same reason.
    engine::testing::Sim sim;
    engine::World& world;
    engine::WorldScope scope;
    camera::Camera* camera = nullptr;
    engine::GameObject* body = nullptr;
    paint::PaintableTexture* bodyTexture = nullptr;
    SceneColorDropPicker* picker = nullptr;
    IndicatorHandler* indicator = nullptr;
    engine::GameObject* ui = nullptr;
    PaintModeHandler* handler = nullptr;
    ui::CanvasGroup* group = nullptr;
    paint::PaintDecal* brush = nullptr;
    paint::PointerMouse* mouse = nullptr;
    paint::PointerTouch* touch = nullptr;
    paint::HitScreen* painter = nullptr;
    ui::Slider* slider = nullptr;
    ui::ColorPalette* palette = nullptr;
    ui::Image* preview = nullptr;
    int started = 0;
    int ended = 0;
};

TEST_F(PaintModeTest, OnlyALiveDecalStrokeOfAHeldPointerIsAccepted) {
    struct Case {
        const char* name;
        // The first five set up the case and the last is the expected answer. Each refused case
        // differs from the accepted one in a single condition, so that condition must be the
        // cause.
        bool preview, decal, enabled, held, eyedropper, accepted;
    };
    const Case cases[] = {
        {"accepted", false, true, true, true, false, true},
        {"a preview", true, true, true, true, false, false},
        {"not a decal", false, false, true, true, false, false},
        {"painting disabled", false, true, false, true, false, false},
        {"no pointer held", false, true, true, false, false, false},
        {"the eyedropper in use", false, true, true, true, true, false},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PressAt(Corner);  // held, painting nothing
        Step();
        if (!c.enabled) {
            handler->DisablePainting();
            // Disabling also stops the mouse pointer. Turning it on again leaves the disabled
            // state as the one reason to refuse.
            mouse->painting = true;
        }
        if (!c.held) {
            Release();
            Step();
        }
        if (c.eyedropper) picker->EnablePicking();
        paint::CommandDecal command;
        command.preview = c.preview;
        // A new x for each case, so a position taken over by mistake differs from the one
        // remembered before the call.
        command.SetLocation({x += 1, 0, 0});
        const Vector3 before = handler->AcceptedPaintPosition();
        const int startedBefore = started;
        // Called directly with the pointer on an empty corner, so this is the single command of
        // the frame. A command that is no decal arrives as null.
        handler->HandleCommandAdded(bodyTexture, c.decal ? &command : nullptr);
        EXPECT_EQ(handler->IsPainting(), c.accepted);
        EXPECT_EQ(started - startedBefore, c.accepted ? 1 : 0);
        // The accepted frame equals the current one exactly when this call was accepted; a refusal
        // leaves an older number.
        EXPECT_EQ(handler->AcceptedPaintFrame() == engine::Time::frameCount(), c.accepted);
        if (!c.accepted) {
            // A refused command must not move the remembered position either, or the indicator
            // could jump to it.
            EXPECT_EQ(handler->AcceptedPaintPosition(), before);
        }
        picker->DisablePicking();
        handler->EnablePainting();
        // Ends the accepted case's gesture; without it the next case would start out as already
        // painting.
        handler->EndPainting();
        Release();
        Step();
    }
}

TEST_F(PaintModeTest, AGestureStartsOnceAndEndsInTheFirstFrameWithoutAPointer) {
    palette->SetColor(Color::red);
    PressAt(Middle);
    Step();
    EXPECT_TRUE(BodyPainted());
    EXPECT_TRUE(handler->IsPainting());
    EXPECT_TRUE(handler->HasValidPaintHit());
    EXPECT_TRUE(indicator->IsVisible());
    // The brush faces into the body: the indicator sits 0.05 out along its normal.
    EXPECT_NEAR(handler->AcceptedPaintNormal().z, -1.0f, 1e-5f);
    EXPECT_NEAR(indicator->transform()->position().z, -0.05f, 1e-5f);
    // Three more frames with the button held add to the same gesture: started stays at 1.
    Step(3);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(ended, 0);
    Release();
    // One frame is enough to notice the released pointer, and the end is reported in it.
    Step();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(handler->IsPainting());
    EXPECT_FALSE(handler->HasValidPaintHit());
    EXPECT_FALSE(indicator->IsVisible());
    // Further frames without a pointer must not report the end again.
    Step(2);
    EXPECT_EQ(ended, 1);
}

TEST_F(PaintModeTest, DisablingPaintingMidGestureEndsItOnceAndStopsThePointers) {
    PressAt(Middle);
    Step();
    ASSERT_TRUE(handler->IsPainting());
    handler->DisablePainting();
    // No Step since the call: the end is reported from inside DisablePainting, not by a later
    // frame.
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(mouse->painting);
    EXPECT_FALSE(touch->enabled());
    EXPECT_FALSE(handler->IsPaintingPointerHeld());
    // The button is still down here. A held press may neither restart the gesture nor end it
    // twice.
    Step();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(started, 1);
}

TEST_F(PaintModeTest, ClosingTheInterfaceEndsPaintingAndStopsListening) {
    PressAt(Middle);
    Step();
    ui->SetActive(false);
    EXPECT_EQ(ended, 1);
    // -1 stands for no accepted stroke, so it can match no real frame number.
    EXPECT_EQ(handler->AcceptedPaintFrame(), -1);
    paint::CommandDecal command;
    // Raises the texture's global event by hand, with the button still held. A handler that had
    // stayed subscribed would receive it although its interface is closed.
    paint::PaintableTexture::OnAddCommandGlobal().Invoke(bodyTexture, &command);
    EXPECT_FALSE(handler->IsPainting());
}

TEST_F(PaintModeTest, DecalCentreAndDirection) {
    struct Case {
        const char* name;
        paint::CommandDecal command;
        Vector3 centre;
    };
    paint::CommandDecal point, line, quad, triangle;
    point.SetLocation({1, 2, 3});
    line.SetLocation({0, 0, 0}, {2, 4, 6}, true, false);
    // The mean of the corners: x is (0 + 4 + 0 + 4) / 4 = 2, and y is the same.
    quad.SetLocation({0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 0}, true, false);
    // The fourth corner is 0.00001 from the first and counts as the same point, so three corners
    // are averaged: 3 / 3 = 1. Over four it would be 0.75.
    triangle.SetLocation({0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {0.00001f, 0, 0}, true, false);
    const Case cases[] = {
        {"point", point, {1, 2, 3}},
        {"line midpoint", line, {1, 2, 3}},
        {"quad mean", quad, {2, 2, 0}},
        {"quad whose last corner repeats the first", triangle, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector3 centre = PaintModeHandler::GetDecalPosition(c.command);
        EXPECT_NEAR(centre.x, c.centre.x, 1e-5f);
        EXPECT_NEAR(centre.y, c.centre.y, 1e-5f);
        EXPECT_NEAR(centre.z, c.centre.z, 1e-5f);
    }

    // Strokes are refused unless a pointer is held; the corner holds one without painting anything
    // of its own.
    PressAt(Corner);
    Step();
    paint::CommandDecal flat;
    flat.direction = Vector3::zero;
    flat.SetLocation({1, 1, 1});
    handler->HandleCommandAdded(bodyTexture, &flat);
    EXPECT_EQ(handler->AcceptedPaintNormal(), Vector3(0, 0, 1));  // no direction, no previous normal
    // The remembered position is already lifted 0.05 along the normal: 1 + 0.05.
    EXPECT_NEAR(handler->AcceptedPaintPosition().z, 1.05f, 1e-5f);
    paint::CommandDecal down;
    // Length 3 on purpose, to show that the normal comes out with length 1 and not just with its
    // sign turned.
    down.direction = {0, -3, 0};
    handler->HandleCommandAdded(bodyTexture, &down);
    EXPECT_EQ(handler->AcceptedPaintNormal(), Vector3(0, 1, 0));  // reversed and normalised
}

TEST_F(PaintModeTest, BrushSizeScalesTheBrushAndTheIndicatorWithinItsClamp) {
    // The slider changes the brush across its face; its depth has to stay as it was.
    const float z = brush->scale.z;
    slider->SetValue(7);
    EXPECT_FLOAT_EQ(brush->scale.x, 7);
    EXPECT_FLOAT_EQ(brush->scale.y, 7);
    EXPECT_FLOAT_EQ(brush->scale.z, z);
    // The brush follows the slider all the way, but the indicator's scale is held between 1 and 5:
    // 7 becomes 5, and 0.5 becomes 1 below.
    EXPECT_FLOAT_EQ(indicator->transform()->localScale().x, 5);
    slider->SetValue(0.5f);
    EXPECT_FLOAT_EQ(brush->scale.x, 0.5f);
    EXPECT_FLOAT_EQ(indicator->transform()->localScale().x, 1);
}

TEST_F(PaintModeTest, DraggingTheSizeSliderKeepsTheIndicatorUntilLeft) {
    handler->OnStartBrushSizeChanging();
    slider->SetValue(3);
    // No pointer is held during these frames, which would normally hide the indicator; the size
    // change keeps it up.
    Step(3);
    EXPECT_TRUE(indicator->IsVisible());
    handler->OnExitBrushSizeChanging();
    EXPECT_FALSE(indicator->IsVisible());
    // One more frame shows that the per-frame update does not bring it back.
    Step();
    EXPECT_FALSE(indicator->IsVisible());
}

// One eyedropper use with the picker's default (no end on release): the
// paint mode ends the gesture itself, and the next touch paints again.
TEST_F(PaintModeTest, AnEyedropperUsePicksTheColourAndLeavesPaintModeAbleToPaint) {
    handler->ActivateDropColorPicker();
    // 20 frames of 0.02 seconds give the interface 0.4 seconds to fade out.
    Step(20);
    EXPECT_FLOAT_EQ(group->alpha(), 0);
    // The press that would paint the body now reads the swatch behind it.
    PressAt(Middle);
    Step();
    EXPECT_EQ(brush->color.Equals(Color::green), true);
    EXPECT_TRUE(palette->color().Equals(Color::green));
    EXPECT_TRUE(preview->color().Equals(Color::green));
    // The picked colour also goes through the palette, and a palette change can enable painting.
    // While the eyedropper is in use it must not, or the same press would start to paint.
    EXPECT_FALSE(handler->PaintingEnabled());
    EXPECT_EQ(indicator->currentState, IndicatorHandler::indicatorState::PickColor);
    EXPECT_TRUE(indicator->IsVisible());
    // Still holding the button after the pick: the rest of this press may not turn into a stroke.
    Step(2);
    EXPECT_FALSE(handler->IsPainting());

    Release();
    // Time for the gesture to end and the interface to fade back in.
    Step(20);
    EXPECT_FALSE(picker->IsUserPickingColor());
    EXPECT_FALSE(handler->IsEyedropperInUse());
    EXPECT_TRUE(handler->PaintingEnabled());
    EXPECT_TRUE(mouse->painting);
    EXPECT_EQ(indicator->currentState, IndicatorHandler::indicatorState::Paint);
    EXPECT_FLOAT_EQ(group->alpha(), 1);

    // There may be no current image yet, as the pick painted nothing; an empty list then stands
    // for the state before.
    const auto before = bodyTexture->Current() ? bodyTexture->Current()->image().Bytes() : std::vector<std::uint8_t>{};
    PressAt(Middle);
    Step();
    EXPECT_TRUE(handler->IsPainting());
    // Exactly 1: the pick was never counted as a painting gesture.
    EXPECT_EQ(started, 1);
    EXPECT_NE(bodyTexture->Current()->image().Bytes(), before);
    // The middle of the body, compared in 8-bit channels so that rounding in the stored image does
    // not matter.
    EXPECT_EQ(Color32(bodyTexture->Current()->image().Get(16, 16)), Color32(Color::green));
}

TEST_F(PaintModeTest, ClosingPaintModeWhileTheEyedropperIsOnSwitchesItOff) {
    handler->ActivateDropColorPicker();
    ASSERT_TRUE(handler->IsEyedropperInUse());
    ui->SetActive(false);
    EXPECT_FALSE(picker->pickingEnabled);
    // Opening again has to start from a usable state, without a leftover block from the eyedropper
    // that was on at closing.
    ui->SetActive(true);
    EXPECT_TRUE(handler->PaintingEnabled());
}

TEST_F(PaintModeTest, APaletteChangeWhileTheEyedropperIsIdleEnablesPaintingAgain) {
    // Sets the handler and the indicator to the state a pick leaves behind, with no eyedropper on,
    // so the palette change alone has to bring both back.
    handler->DisablePainting();
    indicator->SetIndicatorState(IndicatorHandler::indicatorState::PickColor);
    palette->SetColor(Color::red);
    EXPECT_TRUE(handler->PaintingEnabled());
    EXPECT_TRUE(brush->color.Equals(Color::red));
    EXPECT_TRUE(preview->color().Equals(Color::red));
    EXPECT_EQ(indicator->currentState, IndicatorHandler::indicatorState::Paint);

    // The counterpart: with the eyedropper on, the colour still reaches the brush but painting
    // stays disabled.
    picker->EnablePicking();
    handler->DisablePainting();
    palette->SetColor(Color::blue);
    EXPECT_FALSE(handler->PaintingEnabled());
    EXPECT_TRUE(brush->color.Equals(Color::blue));
}

TEST_F(PaintModeTest, MissingReferencesAreLoggedOnceAndSkipped) {
    LogCapture log;
    // A handler with none of its references set.
    auto* bare = world.CreateGameObject("Bare")->AddComponent<PaintModeHandler>();
    // Removes the scene's picker too, since the handler is not given that one as a field and looks
    // for it elsewhere.
    world.DestroyImmediate(picker);
    Step();
    bare->SetBrushSize();
    bare->ChangePaintColor(Color::red);
    bare->ChangeColorPickerColor(Color::red);
    bare->ActivateDropColorPicker();
    bare->OnStartBrushSizeChanging();
    bare->SetBrushOverflow(2);
    // More frames after the calls, in which the same gaps can be met again; the exact counts of 1
    // show that a gap is not reported twice.
    Step(2);
    EXPECT_EQ(log.Count(LogLevel::Warning, "decal brush is missing"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "brush size slider is missing"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "colour palette is missing"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "brush indicator is missing"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "scene colour picker is missing"), 1);
}

TEST(IndicatorRotation, ANormalAlongTheCameraUpFallsBackToItsRight) {
    // The first runs along the up axis, where a rotation built from normal and up has no unique
    // answer. The last is not of unit length.
    for (Vector3 normal : {Vector3::up, Vector3::forward, Vector3(0, 0, -1), Vector3(1, 1, 0)}) {
        const Quaternion q = IndicatorHandler::SurfaceRotation(normal, nullptr);
        const Vector3 forward = q * Vector3::forward;
        // A degenerate axis would show up here as NaN, before the comparison below.
        EXPECT_TRUE(std::isfinite(forward.x) && std::isfinite(forward.y) && std::isfinite(forward.z));
        // A dot product of 1 between unit vectors means that the indicator's forward axis lies
        // along the normal.
        EXPECT_NEAR(Vector3::Dot(forward, normal.normalized()), 1.0f, 1e-4f);
    }
}

TEST_F(PaintModeTest, IndicatorStateVisibilityAndColour) {
    auto* particles = indicator->paintingEffect->AddComponent<media::ParticleSystem>();
    auto* renderer = indicator->paintingEffect->AddComponent<render::MeshRenderer>();
    auto material = render::Material::Create();
    // This material has _Color and no _BaseColor, so the recolouring has to use the property that
    // exists and not add the other.
    material->SetColor("_Color", Color::white);
    renderer->SetSharedMaterial(material);
    indicator->paintingParticles = {particles};
    indicator->ApplyNewPaintColor(Color::magenta);
    EXPECT_TRUE(particles->startColor.Equals(Color::magenta));
    EXPECT_TRUE(renderer->material()->GetColor("_Color").Equals(Color::magenta));
    EXPECT_FALSE(renderer->material()->HasProperty("_BaseColor"));

    // Made visible first, so that whether the effect shows depends on the state alone in the next
    // checks.
    indicator->SetIndicatorVisable(true);
    indicator->SetIndicatorState(IndicatorHandler::indicatorState::PickColor);
    EXPECT_EQ(indicator->iconIndicator->sprite->name, "pick");
    // The painting effect belongs to the Paint state and stays off while picking, even with the
    // indicator visible.
    EXPECT_FALSE(indicator->paintingEffect->activeSelf());
    indicator->SetIndicatorState(IndicatorHandler::indicatorState::Paint);
    EXPECT_EQ(indicator->iconIndicator->sprite->name, "paint");
    EXPECT_TRUE(indicator->paintingEffect->activeSelf());
    // Hiding wins over the state: the effect goes off although the state is still Paint.
    indicator->SetIndicatorVisable(false);
    EXPECT_FALSE(indicator->circleIndicator->enabled());
    EXPECT_FALSE(indicator->paintingEffect->activeSelf());
}

}  // namespace
}  // namespace hs
