/*
 * Checks the colour picker from input to result. A fixture builds a world with a camera and a
 * picker, and the tests put colliders and renderers in view, then either call TryPick directly or
 * feed mouse and touch input through simulation steps. A pick turns a screen point into a ray, a
 * collider hit into a surface coordinate, and that into a colour from a texture, the material,
 * vertex colours or the fallback. The static helpers for wrapping, renderer meshes and projected
 * coordinates are also checked alone, against values worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "camouflage/SceneColorDropPicker.h"
#include "platform/camera/Camera.h"
#include "platform/engine/Sim.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

namespace hs {
namespace {

using render::TextureWrapMode;

// Compares with a small tolerance because picked colours come out of float interpolation and
// filtering. EXPECT does not stop the test, so one wrong channel still lets the others report.
void ExpectColor(Color expected, Color actual) {
    EXPECT_NEAR(expected.r, actual.r, 1e-5f);
    EXPECT_NEAR(expected.g, actual.g, 1e-5f);
    EXPECT_NEAR(expected.b, actual.b, 1e-5f);
    EXPECT_NEAR(expected.a, actual.a, 1e-5f);
}

// A square of side 2 in the z = 0 plane, its front towards -z, uvs 0..1.
std::shared_ptr<render::Mesh> Square(float z = 0) {
    auto mesh = render::Mesh::Create("square");
    // The corners run lower left, upper left, upper right, lower right. With the uvs below, u is
    // (x + 1) / 2 and v is (y + 1) / 2, so the point (0.5, 0.5) has uv (0.75, 0.75).
    mesh->SetVertices({{-1, -1, z}, {-1, 1, z}, {1, 1, z}, {1, -1, z}});
    mesh->SetUVs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    // The triangles share the diagonal 0-2 through the centre. The first covers the half where y
    // is greater than x, the second the half where it is smaller; the sub-mesh test depends on
    // this split.
    mesh->SetTriangles({0, 1, 2, 0, 2, 3}, 0);
    return mesh;
}

std::shared_ptr<render::Texture2D> Flat(Color c, int size = 2) {
    // A float format keeps 0.5 exact, where a byte channel would round it. One colour all over
    // makes the sample independent of uv and filtering.
    auto texture = render::Texture2D::Create(size, size, render::TextureFormat::RGBAFloat);
    texture->Fill(c);
    return texture;
}

// A camera 5 in front of the origin looking along +z: the middle of the
// screen looks at the origin. The picker is on and its first frame is over.
class PickerTest : public ::testing::Test {
protected:
    PickerTest() : world(sim.AddWorld("picker")), scope(world) {
        // The screen size decides which pixel is the middle: half of 1920 by 1080 is (960, 540),
        // the point the tests aim at.
        world.input().SetScreen(1920, 1080);
        auto* eye = world.CreateGameObject("Eye");
        eye->transform()->SetPosition({0, 0, -5});
        camera = eye->AddComponent<camera::Camera>();
        picker = world.CreateGameObject("Picker")->AddComponent<SceneColorDropPicker>();
        // The picker's first frame switches picking off, so EnablePicking has to come after this
        // step. In the other order the tests driven by input would find the picker disabled.
        sim.Step(0.02);
        picker->EnablePicking();
    }

    // A thin box at the origin showing a square with `material`.
    engine::GameObject* Board(std::shared_ptr<render::Material> material) {
        // The ray meets the collider, but the colour comes from the mesh. A box hit names no mesh
        // triangle, so the surface coordinate has to be found on the renderer's own mesh. The
        // front face of the box is at z = -0.01, just before the square.
        auto* board = world.CreateGameObject("Board");
        board->AddComponent<physics::BoxCollider>()->SetSize({2, 2, 0.02f});
        board->AddComponent<render::MeshFilter>()->SetSharedMesh(Square());
        board->AddComponent<render::MeshRenderer>()->SetSharedMaterial(std::move(material));
        return board;
    }

    // Picks without input or a frame step, so no gesture is involved. The result tells whether the
    // ray hit something.
    bool PickMiddle() { return picker->TryPick({960, 540}); }

    // The declaration order matters: the world comes from the simulation and the scope is built on
    // the world, so the three are constructed in this order and destroyed in reverse.
    engine::testing::Sim sim;
    engine::World& world;
    engine::WorldScope scope;
    // The world owns both components; these are plain pointers that dangle once a test destroys
    // the component.
    camera::Camera* camera = nullptr;
    SceneColorDropPicker* picker = nullptr;
};

// Walks the order of colour sources: texture, optionally multiplied by the material colour, then
// material colour, then the fallback. Each row changes the flags so that a different source has to
// answer, or shows where the chain ends.
TEST_F(PickerTest, ColourChainTakesTheFirstSourceThatAnswers) {
    struct Case {
        const char* name;
        bool texture;
        bool multiply;
        bool colorProperty;
        bool unsampleable;
        bool vertexFallback;
        Color expected;
    };
    // Grey times red is (0.5, 0, 0), which differs from the texture alone and from the material
    // colour alone, so a wrong branch shows in the result.
    const Color grey(0.5f, 0.5f, 0.5f, 1);
    const Case cases[] = {
        {"texture times material colour", true, true, true, false, true, Color(0.5f, 0, 0, 1)},
        {"texture alone when not multiplying", true, false, true, false, true, grey},
        {"material colour without a texture", false, true, true, false, true, Color::red},
        {"fallback with neither", false, true, false, false, true, Color::white},
        {"a found but unsampleable texture ends at the fallback", true, true, true, true, false, Color::white},
        {"the same with vertex colours on and none in the mesh", true, true, true, true, true, Color::white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto material = render::Material::Create();
        if (c.texture) material->SetTexture("_BaseMap", Flat(grey));
        if (c.colorProperty) material->SetColor("_BaseColor", Color::red);
        // An infinite scale turns the middle's u of 0.5 into infinity, so the texture is found but
        // cannot be sampled. The expected white shows that the chain does not then go back to the
        // red material colour.
        if (c.unsampleable) material->SetTextureScale("_BaseMap", {std::numeric_limits<float>::infinity(), 1});
        auto* board = Board(material);
        picker->multiplyTextureByMaterialColor = c.multiply;
        picker->useVertexColorFallback = c.vertexFallback;
        ASSERT_TRUE(PickMiddle());
        ExpectColor(c.expected, picker->PickedColor());
        EXPECT_EQ(picker->PickedMaterial(), material);
        EXPECT_EQ(picker->PickedObject(), board);
        // The boards stand in the same place, so the old one must go before the next case or the
        // ray could hit it instead.
        world.DestroyImmediate(board);
    }
}

// A hit on a collider with nothing to render still counts as a pick: it stores the fallback and
// raises the picked event. The started event belongs to input gestures, so a direct TryPick leaves
// its count at 0.
TEST_F(PickerTest, AColliderWithoutRendererGivesTheFallbackWithoutStartingAGesture) {
    world.CreateGameObject("Bare")->AddComponent<physics::BoxCollider>();
    int started = 0, picked = 0;
    picker->onUserStartedPickingColor.AddListener([&] { ++started; });
    picker->onColorPicked.AddListener([&](Color, engine::GameObject*) { ++picked; });
    picker->fallbackColor = Color::cyan;
    ASSERT_TRUE(PickMiddle());
    ExpectColor(Color::cyan, picker->PickedColor());
    EXPECT_TRUE(picker->HasPickedColor());
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(started, 0);
}

// The world holds no collider here. The ray is remembered even though it hits nothing, while the
// hit, the colour and the event stay untouched, and the indicator normal falls back to up.
TEST_F(PickerTest, AMissChangesNothingAndRaisesNothing) {
    int picked = 0;
    picker->onColorPicked.AddListener([&](Color, engine::GameObject*) { ++picked; });
    EXPECT_FALSE(PickMiddle());
    EXPECT_FALSE(picker->HasPickedColor());
    EXPECT_FALSE(picker->HasLastHit());
    EXPECT_TRUE(picker->HasLastRay());
    EXPECT_EQ(picker->GetIndicatorNormal(), Vector3::up);
    EXPECT_EQ(picked, 0);
}

TEST_F(PickerTest, TextureUvIsScaledOffsetAndWrappedBeforeSampling) {
    // Left half black, right half white along u; point sampling is not used,
    // so aim at texel centres.
    auto texture = render::Texture2D::Create(4, 1, render::TextureFormat::RGBAFloat);
    // The four texel centres lie at u 0.125, 0.375, 0.625 and 0.875. The final u of 0.875 is the
    // centre of the last one, so filtering mixes in no neighbour.
    texture->SetPixels({Color::black, Color::black, Color::white, Color::white});
    texture->SetWrapMode(TextureWrapMode::Repeat);
    auto material = render::Material::Create();
    material->SetTexture("_MainTex", texture);
    material->SetTextureOffset("_MainTex", {0.375f + 1.0f, 0});  // uv 0.5 -> 1.875 -> 0.875
    Board(material);
    ASSERT_TRUE(PickMiddle());
    ExpectColor(Color::white, picker->PickedColor());
    // The reported uv is the mesh's own coordinate, before the offset and the wrapping that are
    // used for sampling.
    EXPECT_NEAR(picker->PickedUV().x, 0.5f, 1e-5f);
}

// Mirror folds with a period of 2: 1.25 becomes 2 - 1.25 = 0.75, and 3.0 less one period is 1.0,
// the far edge and not 0. Repeat keeps the fraction above the lower whole number, so -0.25 becomes
// 0.75.
TEST(PickerWrap, EachModeBringsTheCoordinateIntoTheImage) {
    struct Case {
        TextureWrapMode mode;
        float in, out;
    };
    const Case cases[] = {
        {TextureWrapMode::Repeat, 1.25f, 0.25f},   {TextureWrapMode::Clamp, 1.25f, 1.0f},
        {TextureWrapMode::Mirror, 1.25f, 0.75f},   {TextureWrapMode::MirrorOnce, 1.25f, 0.75f},
        {TextureWrapMode::Repeat, -0.25f, 0.75f},  {TextureWrapMode::Clamp, -0.25f, 0.0f},
        {TextureWrapMode::Mirror, -0.25f, 0.25f},  {TextureWrapMode::MirrorOnce, 2.5f, 0.5f},
        {TextureWrapMode::Mirror, 3.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " at " + std::to_string(c.in));
        EXPECT_NEAR(SceneColorDropPicker::WrapUv(c.mode, c.in), c.out, 1e-6f);
    }
}

// The pick runs twice so that the count of one copy proves reuse; a copy made per pick would give
// two.
TEST_F(PickerTest, AnUnreadableTextureIsSampledFromOneCachedReadableCopy) {
    auto texture = Flat(Color(0.25f, 0.5f, 1.0f, 1.0f));
    texture->SetReadable(false);
    auto material = render::Material::Create();
    material->SetTexture("_Albedo_Map", texture);
    Board(material);
    ASSERT_TRUE(PickMiddle());
    ASSERT_TRUE(PickMiddle());
    // The copy is bytes.
    const Color picked = picker->PickedColor();
    // A byte channel holds steps of 1/255: 0.25 is stored as 64/255, about 0.251, so one step is
    // allowed. Blue is 1.0, which bytes hold exactly, hence the tighter limit.
    EXPECT_NEAR(picked.r, 0.25f, 1.0f / 255);
    EXPECT_NEAR(picked.g, 0.5f, 1.0f / 255);
    EXPECT_NEAR(picked.b, 1.0f, 1e-6f);
    EXPECT_EQ(picker->ReadableCopyCount(), 1);
    // Making the copy must leave no trace in the render state: the temporary target is given back
    // and the active target is again none.
    EXPECT_EQ(render::RenderTexture::TemporaryCountInUse(), 0);
    EXPECT_EQ(render::RenderTexture::active(), nullptr);
}

// The first material sets its unlisted texture before the listed one, so green can only come from
// the list taking priority. The second has two unlisted textures, and the one set first wins.
TEST_F(PickerTest, ListedTexturePropertiesComeFirstThenTheMaterialsOwnOrder) {
    auto material = render::Material::Create();
    material->SetTexture("_Detail", Flat(Color::red));
    material->SetTexture("_BaseColorMap", Flat(Color::green));
    picker->multiplyTextureByMaterialColor = false;
    Board(material);
    ASSERT_TRUE(PickMiddle());
    ExpectColor(Color::green, picker->PickedColor());

    auto other = render::Material::Create();
    other->SetTexture("_Detail", Flat(Color::red));
    other->SetTexture("_Second", Flat(Color::green));
    // The last picked object is the first board, which would otherwise still stand in the ray's
    // way.
    world.DestroyImmediate(picker->PickedObject());
    Board(other);
    ASSERT_TRUE(PickMiddle());
    ExpectColor(Color::red, picker->PickedColor());
}

// A mesh collider on a square whose renderer mesh has other uvs and
// vertex colours: the pick reads the hit's own coordinate.
TEST_F(PickerTest, AMeshColliderHitUsesItsOwnTextureCoordinateAndVertexColours) {
    auto shown = Square();
    shown->SetColors({Color::red, Color::red, Color::blue, Color::blue});
    auto collisionMesh = Square();
    // These uvs are all near zero, while the shown square has 0.5 at its centre. A small u
    // therefore proves that the coordinate came from the collider's mesh.
    collisionMesh->SetUVs({{0, 0}, {0, 0}, {0, 0}, {0.25f, 0.25f}});
    auto* board = world.CreateGameObject("Board");
    board->AddComponent<physics::MeshCollider>()->SetSharedMesh(collisionMesh->ToCollisionMesh());
    board->AddComponent<render::MeshFilter>()->SetSharedMesh(shown);
    board->AddComponent<render::MeshRenderer>()->SetSharedMaterial(render::Material::Create());
    ASSERT_TRUE(PickMiddle());
    // The origin is on the diagonal 0-2 of triangle (0, 2, 3): uv a quarter of (0.25, 0.25) at most.
    EXPECT_LT(picker->PickedUV().x, 0.2f);
    // The origin is half way along the diagonal from vertex 0, red, to vertex 2, blue, and so
    // blends to (0.5, 0, 0.5). The material has neither texture nor colour, which leaves the
    // vertex colours to answer.
    ExpectColor(Color(0.5f, 0, 0.5f, 1), picker->PickedColor());
}

TEST_F(PickerTest, EachSubMeshTakesItsOwnMaterial) {
    auto mesh = Square();
    mesh->SetSubMeshCount(2);
    mesh->SetTriangles({0, 1, 2}, 0);
    mesh->SetTriangles({0, 2, 3}, 1);
    auto* board = world.CreateGameObject("Board");
    // Moving the board by (0.5, -0.5) puts the screen's middle at (-0.5, 0.5) in its own space,
    // where y is greater than x.
    board->transform()->SetPosition({0.5f, -0.5f, 0});  // the middle of the screen meets triangle (0, 1, 2)
    board->AddComponent<physics::MeshCollider>()->SetSharedMesh(mesh->ToCollisionMesh());
    board->AddComponent<render::MeshFilter>()->SetSharedMesh(mesh);
    auto first = render::Material::Create(nullptr, "first");
    first->SetColor("_Color", Color::yellow);
    auto second = render::Material::Create(nullptr, "second");
    second->SetColor("_Color", Color::magenta);
    board->AddComponent<render::MeshRenderer>()->SetSharedMaterials({first, second});
    ASSERT_TRUE(PickMiddle());
    EXPECT_EQ(picker->PickedMaterial(), first);
    // There is no simulation step between the move and the next pick, so the pick has to see the
    // new position at once.
    board->transform()->SetPosition({-0.5f, 0.5f, 0});  // now triangle (0, 2, 3), sub-mesh 1
    ASSERT_TRUE(PickMiddle());
    EXPECT_EQ(picker->PickedMaterial(), second);
    ExpectColor(Color::magenta, picker->PickedColor());
}

// Calls the static mesh test directly, so no collider or camera takes part. The ray decides first;
// the given point matters when the ray misses the mesh.
TEST_F(PickerTest, RendererMeshTestPrefersTheRayHitThenTheClosestTriangle) {
    auto* board = Board(render::Material::Create());
    auto* renderer = board->GetComponent<render::MeshRenderer>();
    SceneColorDropPicker::SurfaceData surface;
    // Straight at (0.5, 0.5): uv (0.75, 0.75).
    ASSERT_TRUE(SceneColorDropPicker::TryRaycastRendererMesh(*renderer, Ray({0.5f, 0.5f, -3}, Vector3::forward),
                                                             {0.5f, 0.5f, 0}, surface));
    EXPECT_NEAR(surface.uv.x, 0.75f, 1e-5f);
    EXPECT_NEAR(surface.uv.y, 0.75f, 1e-5f);
    EXPECT_TRUE(surface.hasTriangle);
    // A static mesh is used as it is, so the surface data does not own it, unlike the baked pose
    // of a skinned renderer.
    EXPECT_FALSE(surface.ownsMesh);
    // A ray beside the square: the triangle nearest the point, clamped to its edge.
    ASSERT_TRUE(SceneColorDropPicker::TryRaycastRendererMesh(*renderer, Ray({3, 0, -3}, Vector3::forward),
                                                             {3, 0, 0}, surface));
    // The point (3, 0, 0) is nearest to (1, 0) on the right edge, which has uv (1, 0.5).
    EXPECT_NEAR(surface.uv.x, 1.0f, 1e-5f);
    EXPECT_NEAR(surface.uv.y, 0.5f, 1e-5f);
    // An unreadable mesh fails the test.
    board->GetComponent<render::MeshFilter>()->sharedMesh()->SetReadable(false);
    EXPECT_FALSE(SceneColorDropPicker::TryRaycastRendererMesh(*renderer, Ray({0, 0, -3}, Vector3::forward),
                                                              {0, 0, 0}, surface));
}

// Here the shared mesh is unreadable, yet the pick works because the skinned path reads a mesh
// baked from the current pose.
TEST_F(PickerTest, ASkinnedCharacterIsSampledInItsCurrentPose) {
    auto* body = world.CreateGameObject("Body");
    body->AddComponent<physics::BoxCollider>()->SetSize({4, 4, 0.02f});
    auto* skinned = body->AddComponent<render::SkinnedMeshRenderer>();
    auto mesh = Square();
    mesh->SetReadable(false);
    skinned->SetSharedMesh(mesh);
    auto* bone = world.CreateGameObject("Bone", body->transform());
    skinned->bones = {bone->transform()};
    skinned->bindposes = {Matrix4x4::identity};
    // Full weight on the single bone makes the square follow it rigidly, so the posed corners are
    // the original ones moved by (1, 1).
    render::BoneWeight whole;
    whole.weight = {1, 0, 0, 0};
    skinned->boneWeights = {whole, whole, whole, whole};
    bone->transform()->SetLocalPosition({1, 1, 0});  // the square now spans 0..2
    auto material = render::Material::Create();
    auto texture = render::Texture2D::Create(2, 2, render::TextureFormat::RGBAFloat);
    texture->SetPixels({Color::red, Color::green, Color::blue, Color::white});
    // Clamping keeps the sample at uv (0, 0) pure red. With repeat, filtering at the corner would
    // blend in texels from the opposite edges.
    texture->SetWrapMode(TextureWrapMode::Clamp);
    material->SetTexture("_MainTex", texture);
    skinned->SetSharedMaterial(material);
    ASSERT_TRUE(PickMiddle());
    // The origin is the posed square's lower-left corner.
    EXPECT_NEAR(picker->PickedUV().x, 0.0f, 1e-5f);
    EXPECT_NEAR(picker->PickedUV().y, 0.0f, 1e-5f);
    ExpectColor(Color::red, picker->PickedColor());

    SceneColorDropPicker::SurfaceData surface;
    ASSERT_TRUE(SceneColorDropPicker::TryRaycastRendererMesh(*skinned, Ray({0, 0, -3}, Vector3::forward),
                                                             {0, 0, 0}, surface));
    EXPECT_TRUE(surface.ownsMesh);
    // The weak pointer watches the baked mesh without keeping it alive. Once the surface data is
    // cleared it must expire, which proves that nothing else still holds the mesh.
    std::weak_ptr<render::Mesh> baked = surface.mesh;
    surface = {};
    EXPECT_TRUE(baked.expired());
}

// The box picks its dominant axis after dividing by its size. Point (11, 1, 2) is (1, 1, 2) from
// the centre, and over the half sizes (1, 2, 4) that is (1, 0.5, 0.5), so x wins although z is
// longer. The uv is then (2/8 + 0.5, 1/4 + 0.5) = (0.75, 0.75).
TEST_F(PickerTest, ProjectedColliderUvFollowsTheShape) {
    auto* object = world.CreateGameObject("Shapes");
    object->transform()->SetPosition({10, 0, 0});
    auto* box = object->AddComponent<physics::BoxCollider>();
    box->SetSize({2, 4, 8});
    // Both round shapes stay at the origin with their default radius. They may overlap because the
    // helper gets the collider and the point directly and casts no ray. For them u is the angle
    // around y, 0.5 at +z and 0.75 at +x, and v is the height.
    auto* sphere = world.CreateGameObject("Ball")->AddComponent<physics::SphereCollider>();
    auto* capsule = world.CreateGameObject("Pill")->AddComponent<physics::CapsuleCollider>();
    capsule->SetHeight(2);
    struct Case {
        const char* name;
        const physics::Collider* collider;
        Vector3 point;
        Vector2 uv;
    };
    const Case cases[] = {
        {"box, x dominant: (z, y)", box, {11, 1, 2}, {0.75f, 0.75f}},
        {"box, y dominant: (x, z)", box, {10.5f, 2, -2}, {0.75f, 0.25f}},
        {"box, z dominant: (x, y)", box, {10, -1, 4}, {0.5f, 0.25f}},
        {"sphere front", sphere, {0, 0, 0.5f}, {0.5f, 0.5f}},
        {"sphere right", sphere, {0.5f, 0, 0}, {0.75f, 0.5f}},
        {"sphere top", sphere, {0, 0.5f, 0}, {0.5f, 1.0f}},
        {"capsule side, half way up", capsule, {0, 0.5f, -0.5f}, {1.0f, 0.75f}},
        {"capsule beyond its top clamps", capsule, {0.5f, 3, 0}, {0.75f, 1.0f}},
        {"no collider", nullptr, {1, 2, 3}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector2 uv = SceneColorDropPicker::GetProjectedColliderUv(c.collider, c.point);
        EXPECT_NEAR(uv.x, c.uv.x, 1e-5f);
        EXPECT_NEAR(uv.y, c.uv.y, 1e-5f);
    }
}

TEST_F(PickerTest, ProjectedUvOfOtherCollidersIsTheWorldPointInTheirBounds) {
    auto* object = world.CreateGameObject("Mesh");
    object->AddComponent<physics::MeshCollider>()->SetSharedMesh(Square()->ToCollisionMesh());
    // The square spans -1 to 1, so x = 0.5 gives 1.5 / 2 = 0.75 and y = -0.5 gives 0.5 / 2 = 0.25.
    const Vector2 uv = SceneColorDropPicker::GetProjectedColliderUv(object->GetComponent<physics::MeshCollider>(),
                                                                    {0.5f, -0.5f, 0});
    // Bullet's bounds carry its collision margin.
    EXPECT_NEAR(uv.x, 0.75f, 0.02f);
    EXPECT_NEAR(uv.y, 0.25f, 0.02f);
}

// Three held frames give three picks but one start. The second frame after the release shows that
// the stop event is not raised again.
TEST_F(PickerTest, AGestureStartsOnceAndAutoDisableEndsItOnRelease) {
    auto material = render::Material::Create();
    material->SetColor("_BaseColor", Color::green);
    Board(material);
    picker->autoDisableWhenMouseReleased = true;
    int started = 0, stopped = 0, picked = 0;
    picker->onUserStartedPickingColor.AddListener([&] { ++started; });
    picker->onUserStoppedPickingColor.AddListener([&] { ++stopped; });
    picker->onColorPicked.AddListener([&](Color, engine::GameObject*) { ++picked; });
    world.input().SetMousePosition({960, 540});
    world.input().PressMouseButton(0);
    sim.StepFrames(3, 0.02);  // down, then dragging
    EXPECT_EQ(started, 1);
    EXPECT_EQ(picked, 3);
    EXPECT_TRUE(picker->IsUserPickingColor());
    world.input().ReleaseMouseButton(0);
    sim.StepFrames(2, 0.02);
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(picker->IsUserPickingColor());
    EXPECT_FALSE(picker->pickingEnabled);
    EXPECT_EQ(picker->PickedHtmlRGB(), "#00FF00");
}

TEST_F(PickerTest, AFingerActsAsTheButton) {
    auto material = render::Material::Create();
    material->SetColor("_BaseColor", Color::blue);
    Board(material);
    picker->autoDisableWhenMouseReleased = true;
    // The finger id is 4, so the picker must not assume that the first finger has id 0.
    world.input().BeginTouch(4, {960, 540});
    sim.Step(0.02);
    EXPECT_TRUE(picker->IsUserPickingColor());
    ExpectColor(Color::blue, picker->PickedColor());
    world.input().EndTouch(4);
    sim.Step(0.02);
    EXPECT_FALSE(picker->IsUserPickingColor());
}

TEST_F(PickerTest, NothingIsPickedWhileOffOrOverTheInterface) {
    Board(render::Material::Create());
    picker->DisablePicking();
    world.input().SetMousePosition({960, 540});
    // The button stays down for the rest of the test. The pick at the end therefore needs no new
    // press: it comes on the first frame in which picking is on and the pointer is off the
    // interface.
    world.input().PressMouseButton(0);
    sim.Step(0.02);
    EXPECT_FALSE(picker->HasPickedColor());
    picker->TogglePicking();
    EXPECT_TRUE(picker->pickingEnabled);
    // A pointer over a button of the interface picks nothing either.
    world.CreateGameObject("EventSystem")->AddComponent<ui::EventSystem>();
    auto* button = world.CreateGameObject("Button");
    button->AddComponent<ui::RectTransform>();
    ui::VirtualPointer mouse(-1);
    mouse.MoveTo(button);
    sim.Step(0.02);
    EXPECT_FALSE(picker->HasPickedColor());
    mouse.MoveTo(nullptr);
    sim.Step(0.02);
    EXPECT_TRUE(picker->HasPickedColor());
}

TEST_F(PickerTest, HtmlStringsClampEachChannel) {
    world.CreateGameObject("Bare")->AddComponent<physics::BoxCollider>();
    picker->fallbackColor = Color(2.0f, -1.0f, 0.5f, 0.25f);
    ASSERT_TRUE(PickMiddle());
    // 2.0 clamps to FF and -1.0 to 00; 0.5 is 127.5 of 255 and rounds up to 80, and 0.25 is 63.75
    // and rounds to 40.
    EXPECT_EQ(picker->PickedHtmlRGBA(), "#FF008040");
    EXPECT_EQ(picker->PickedHtmlRGB(), "#FF0080");
}

TEST_F(PickerTest, ASecondPickerRemovesItselfAndTheFirstStaysTheInstance) {
    auto* second = world.CreateGameObject("Second")->AddComponent<SceneColorDropPicker>();
    // The component is gone after the step, so the reference and its object are taken beforehand;
    // using the raw pointer later would read freed memory.
    engine::Ref<SceneColorDropPicker> ref(second);
    engine::GameObject* object = second->gameObject();
    sim.Step(0.02);
    EXPECT_FALSE(ref);
    EXPECT_NE(engine::Ref<engine::GameObject>(object).Get(), nullptr);  // only the component went
    EXPECT_EQ(SceneColorDropPicker::Instance(), picker);
}

TEST_F(PickerTest, PickingIsOffOnceStartedAndTheCameraDefaultsToTheMainOne) {
    auto* fresh = world.CreateGameObject("Fresh");
    // The old picker must go first. While it holds the instance, a new one would remove itself on
    // its first frame.
    world.DestroyImmediate(picker);
    auto* again = fresh->AddComponent<SceneColorDropPicker>();
    // The camera is already found before the first step, so a caller may replace it straight after
    // adding the component.
    EXPECT_EQ(again->targetCamera.Get(), camera);
    sim.Step(0.02);
    EXPECT_FALSE(again->pickingEnabled);
    EXPECT_EQ(SceneColorDropPicker::Instance(), again);
}

}  // namespace
}  // namespace hs
