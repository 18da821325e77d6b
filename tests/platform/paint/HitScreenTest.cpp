/*
 * Simulated mouse and touch input goes into the world, and the tests check which texels of a
 * textured square change. Input takes effect when the simulation steps: a held position becomes a
 * camera ray, and the brush is stamped where that ray meets the wall's collider. One test calls
 * the painter directly for its return value, and another checks how the shared paint manager comes
 * into being.
 */
#include "platform/camera/Camera.h"
#include "platform/paint/HitScreen.h"
#include "platform/paint/PaintManager.h"
#include "platform/paint/PointerMouse.h"
#include "platform/paint/PointerTouch.h"
#include "platform/physics/MeshCollider.h"
#include "PaintFixture.h"

namespace hs::paint::test {
namespace {

// A camera 5 in front of the square, looking at texel (20, 40) through the
// middle of the screen; a painter with a mouse and a touch pointer.
class HitScreenTest : public PaintTest {
protected:
    HitScreenTest() {
        wall = MakeTarget("Wall");
        // The ray needs a collider to meet, and MakeTarget adds only the mesh and paint
        // components.
        wall.object->AddComponent<physics::MeshCollider>()->SetSharedMesh(Square()->ToCollisionMesh());
        auto* eye = world.CreateGameObject("Eye");
        eye->transform()->SetPosition(TexelCentre(20, 40) + Vector3(0, 0, -5));
        camera = eye->AddComponent<camera::Camera>();
        auto* ui = world.CreateGameObject("Paint UI");
        mouse = ui->AddComponent<PointerMouse>();
        touch = ui->AddComponent<PointerTouch>();
        painter = ui->AddComponent<HitScreen>();
        painter->camera = camera;
        painter->brush = &brush;
        // A texel is 2 / 64 = 0.03125 wide, so this stamp reaches about three texels from its
        // centre, far short of texel (40, 20).
        brush.radius = 0.1f;
        brush.hardness = 100;
        brush.color = Color::blue;
        world.input().SetScreen(1920, 1080);
    }

    // Half of the size given to SetScreen; change the two together or the ray leaves texel (20,
    // 40).
    Vector2 Middle() const { return {960, 540}; }
    Color32 At(int i, int j) const { return wall.image().Get32(i, j); }

    Target wall;
    camera::Camera* camera = nullptr;
    PointerMouse* mouse = nullptr;
    PointerTouch* touch = nullptr;
    HitScreen* painter = nullptr;
};

TEST_F(HitScreenTest, AHeldMousePaintsWhereItsRayMeetsThePaintable) {
    world.input().SetMousePosition(Middle());
    sim.Step(0.02);
    EXPECT_EQ(At(20, 40), Color32(Color::white));  // not held
    world.input().PressMouseButton(0);
    sim.Step(0.02);
    EXPECT_EQ(At(20, 40), Color32(Color::blue));
    EXPECT_EQ(At(40, 20), Color32(Color::white));
}

TEST_F(HitScreenTest, MousePaintingOffOrADisabledTouchPointerPaintsNothing) {
    mouse->painting = false;
    touch->SetEnabled(false);
    world.input().SetMousePosition(Middle());
    world.input().PressMouseButton(0);
    // Both pointers are held over a paintable spot, so a leak through either one would change the
    // bytes.
    world.input().BeginTouch(3, Middle());
    sim.Step(0.02);
    EXPECT_EQ(wall.image().Bytes(), wall.texture->initialImage().Bytes());
}

TEST_F(HitScreenTest, EachHeldFingerPaintsAndLiftedOnesStop) {
    world.input().BeginTouch(1, Middle());
    sim.Step(0.02);
    EXPECT_EQ(At(20, 40), Color32(Color::blue));
    ASSERT_EQ(touch->HeldTouches().size(), 1u);
    world.input().EndTouch(1);
    // The held list is checked only after a step has taken in the lifted finger.
    sim.Step(0.02);
    EXPECT_TRUE(touch->HeldTouches().empty());
}

TEST_F(HitScreenTest, AMissOrAnObjectWithoutPaintablesPaintsNothing) {
    EXPECT_FALSE(painter->PaintAt({0, 0}));  // the ray passes beside the square
    // This time the ray does meet the wall, so the missing brush alone makes PaintAt return false.
    painter->brush = nullptr;
    EXPECT_FALSE(painter->PaintAt(Middle()));
    EXPECT_EQ(wall.image().Bytes(), wall.texture->initialImage().Bytes());
}

TEST_F(HitScreenTest, ThePaintManagerIsMadeOnceWhenAsked) {
    // Instance only looks and may return null; GetOrCreateInstance is what makes the manager.
    EXPECT_EQ(PaintManager::Instance(), nullptr);
    PaintManager& made = PaintManager::GetOrCreateInstance();
    EXPECT_EQ(&PaintManager::GetOrCreateInstance(), &made);
    EXPECT_EQ(PaintManager::Instance(), &made);
}

}  // namespace
}  // namespace hs::paint::test
