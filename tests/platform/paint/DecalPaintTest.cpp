/*
 * Exercises decal painting end to end and pins down the pixels it leaves. A target pairs a
 * paintable mesh with a paintable texture. Stamp turns the fixture's brush into a command, and
 * Painter::Submit, or SubmitLocal for a command in the object's own space, blends it into the
 * texture's image, records it and announces it. The brush has to be set before Stamp is called,
 * and it keeps its settings for the rest of the test. Places are given as texel indices through
 * TexelCentre, so the checks can read the same texels back.
 */
#include <cmath>
#include <limits>

#include "platform/core/Random.h"
#include "platform/paint/CommandPool.h"
#include "platform/paint/DecalRasterizer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture2D.h"
#include "PaintFixture.h"

namespace hs::paint::test {
namespace {

// Texels whose centre lies inside the square of half-side r around (cx, cy).
bool InsideBox(int i, int j, Vector3 centre, float r) {
    Vector3 p = PaintTest::TexelCentre(i, j);
    return std::fabs(p.x - centre.x) <= r && std::fabs(p.y - centre.y) <= r;
}

TEST_F(PaintTest, AStrokePaintsItsColourAtItsCentreAndNothingOutsideItsBox) {
    Target t = MakeTarget("Wall");
    const Vector3 at = TexelCentre(20, 40);
    brush.hardness = 100;
    ASSERT_TRUE(Painter::Submit(Stamp(at, 0.2f), *t.mesh, *t.texture));

    EXPECT_EQ(t.image().Get32(20, 40), Color32(255, 0, 0, 255));
    int changed = 0;
    for (int j = 0; j < kSize; ++j) {
        for (int i = 0; i < kSize; ++i) {
            // The target starts white, so a texel that is still white counts as untouched.
            if (t.image().Get32(i, j) == Color32(255, 255, 255, 255)) continue;
            ++changed;
            EXPECT_TRUE(InsideBox(i, j, at, 0.2f)) << i << "," << j;
        }
    }
    // A disc of radius 0.2 over texels of side 1/32: about pi * 6.4^2.
    EXPECT_GT(changed, 100);
    // That comes to about 129 texels. The bounds leave room for how the texels on the rim fall.
    EXPECT_LT(changed, 140);
}

TEST_F(PaintTest, HardnessOpacityAndBlendSetTheColourLeft) {
    struct Case {
        const char* name;
        int blend;
        float hardness;
        float opacity;
        Color color;
        Color start;
        Color expected;
    };
    const Color grey(0.5f, 0.5f, 0.5f, 1);
    // Alpha blending moves from the start towards the colour by opacity, hardness and colour
    // alpha: black at alpha 0.25 over white leaves 1 - 0.25 = 0.75. Blue at half opacity onto
    // clear gives 0.5 in both blue and alpha. Additive and subtractive work per channel, 0.5 +
    // 0.25 = 0.75 and 0.5 - 0.25 = 0.25, and leave the alpha here at 1. Replace also writes the
    // colour's alpha, so red with alpha 0 ends fully transparent.
    const Case cases[] = {
        {"alpha, full", BlendMode::AlphaBlend, 1, 1, Color::red, Color::white, Color::red},
        {"alpha, half opacity", BlendMode::AlphaBlend, 1, 0.5f, Color::red, Color::white, {1, 0.5f, 0.5f, 1}},
        {"alpha, half hardness", BlendMode::AlphaBlend, 0.5f, 1, Color::black, Color::white, grey},
        {"alpha, colour alpha", BlendMode::AlphaBlend, 1, 1, {0, 0, 0, 0.25f}, Color::white, {0.75f, 0.75f, 0.75f, 1}},
        {"alpha onto clear", BlendMode::AlphaBlend, 1, 0.5f, Color::blue, Color::clear, {0, 0, 0.5f, 0.5f}},
        {"additive", BlendMode::Additive, 1, 1, {0.25f, 0, 0.5f, 1}, grey, {0.75f, 0.5f, 1, 1}},
        {"subtractive", BlendMode::Subtractive, 1, 1, {0.25f, 0.25f, 0.25f, 1}, grey, {0.25f, 0.25f, 0.25f, 1}},
        {"multiply", BlendMode::Multiply, 1, 1, {0.5f, 1, 0, 1}, Color::white, {0.5f, 1, 0, 1}},
        {"replace keeps the colour's alpha", BlendMode::Replace, 1, 1, {1, 0, 0, 0}, Color::white, {1, 0, 0, 0}},
        {"zero opacity", BlendMode::AlphaBlend, 1, 0, Color::red, Color::white, Color::white},
        {"zero hardness", BlendMode::AlphaBlend, 0, 1, Color::red, Color::white, Color::white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh target, because the result depends on the colour already there.
        Target t = MakeTarget(c.name, Square(), c.start);
        brush.blendMode = BlendMode::Of(c.blend);
        brush.hardness = c.hardness;
        brush.opacity = c.opacity;
        ASSERT_TRUE(Painter::Submit(Stamp(TexelCentre(32, 32), 0.3f, c.color), *t.mesh, *t.texture));
        Color32 got = t.image().Get32(32, 32);
        Color32 want(c.expected);
        // One step of 255 is allowed, since a value such as 0.5 falls between two bytes at 127.5.
        for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(int{got[ch]}, int{want[ch]}, 1) << "channel " << ch;
    }
}

TEST_F(PaintTest, ReplaceOriginalAndReplaceCustomReadTheirOwnColours) {
    Target t = MakeTarget("Wall", Square(), Color::green);
    brush.hardness = 100;
    ASSERT_TRUE(Painter::Submit(Stamp(TexelCentre(10, 10), 0.2f, Color::red), *t.mesh, *t.texture));
    // ReplaceOriginal brings back the texture's initial green, not the colour of the stamp and not
    // the red that was painted in between.
    brush.blendMode = BlendMode::Of(BlendMode::ReplaceOriginal);
    ASSERT_TRUE(Painter::Submit(Stamp(TexelCentre(10, 10), 0.2f), *t.mesh, *t.texture));
    EXPECT_EQ(t.image().Get32(10, 10), Color32(Color::green));
    brush.blendMode = BlendMode::Of(BlendMode::ReplaceCustom);
    // The custom colour is part of the blend mode, so it must be set after the assignment above,
    // which replaces the whole value. The stamp's own red is ignored in favour of this blue.
    brush.blendMode.color = Color::blue;
    ASSERT_TRUE(Painter::Submit(Stamp(TexelCentre(10, 10), 0.2f, Color::red), *t.mesh, *t.texture));
    EXPECT_EQ(t.image().Get32(10, 10), Color32(Color::blue));
}

TEST_F(PaintTest, SurfacesFacingAwayPaintOnlyWhenTheBackRangeAllowsIt) {
    Target t = MakeTarget("Wall");
    brush.hardness = 100;
    CommandDecal behind = Stamp(TexelCentre(32, 32), 0.3f);
    behind.direction = Vector3(0, 0, -1);  // looking at the square's back
    // Submit still returns true although no texel changes: the result says that the command was
    // accepted, not that it left a mark. The test therefore has to read the image.
    ASSERT_TRUE(Painter::Submit(behind, *t.mesh, *t.texture));
    EXPECT_EQ(t.image().Get32(32, 32), Color32(Color::white));
    behind.normalBack = CommandDecal::NormalBackVector(2, 0.01f);
    ASSERT_TRUE(Painter::Submit(behind, *t.mesh, *t.texture));
    EXPECT_EQ(t.image().Get32(32, 32), Color32(Color::red));
}

TEST_F(PaintTest, ABoxThatMissesTheSurfaceInDepthPaintsNothing) {
    Target t = MakeTarget("Wall");
    CommandDecal off = Stamp(TexelCentre(32, 32) + Vector3(0, 0, -0.5f), 0.3f);  // box reaches z = -0.2
    ASSERT_TRUE(Painter::Submit(off, *t.mesh, *t.texture));
    // The whole image is compared, so a stray texel anywhere would show. The box is centred at z =
    // -0.5 with a half-side of 0.3 and ends short of the square at z = 0.
    EXPECT_EQ(t.image().Bytes(), t.texture->initialImage().Bytes());
    off.in3D = false;  // a flat decal has no depth limit
    ASSERT_TRUE(Painter::Submit(off, *t.mesh, *t.texture));
    EXPECT_NE(t.image().Get32(32, 32), Color32(Color::white));
}

TEST_F(PaintTest, ALinePaintsAlongItsSegmentAndClippingDropsTheCaps) {
    Target t = MakeTarget("Wall");
    brush.hardness = 100;
    CommandDecal line = Stamp(TexelCentre(10, 32), 0.1f);
    line.SetLocation(TexelCentre(10, 32), TexelCentre(50, 32), true, false);
    ASSERT_TRUE(Painter::Submit(line, *t.mesh, *t.texture));
    // Texel 51 lies one texel past the end of the segment. That is 1/32, about 0.03, which is well
    // inside the radius of 0.1, so the round cap covers it while clipping is off.
    for (int i : {10, 30, 50, 51}) EXPECT_EQ(t.image().Get32(i, 32), Color32(Color::red)) << i;
    EXPECT_EQ(t.image().Get32(30, 36), Color32(Color::white));  // 0.25 away from the segment

    Target clipped = MakeTarget("Clipped");
    // The same command goes to a fresh target with only clip changed. The middle of the line still
    // has to be red, so that clipping removes the caps and not the stroke.
    line.clip = true;
    ASSERT_TRUE(Painter::Submit(line, *clipped.mesh, *clipped.texture));
    EXPECT_EQ(clipped.image().Get32(30, 32), Color32(Color::red));
    EXPECT_EQ(clipped.image().Get32(51, 32), Color32(Color::white));  // past the end
    EXPECT_EQ(clipped.image().Get32(9, 32), Color32(Color::white));   // before the start
}

TEST_F(PaintTest, ClearRestoresTheInitialImageAndStatesUndo) {
    Target t = MakeTarget("Wall");
    const auto initial = t.image().Bytes();
    // The state is stored before either stamp, so a single Undo takes back both of them. The
    // second Undo finds no state left and returns false.
    t.texture->StoreState();
    ASSERT_TRUE(Painter::Submit(Stamp(TexelCentre(5, 5), 0.2f), *t.mesh, *t.texture));
    ASSERT_TRUE(Painter::Submit(Stamp(TexelCentre(50, 50), 0.2f), *t.mesh, *t.texture));
    EXPECT_EQ(t.texture->commands().size(), 2u);
    EXPECT_EQ(t.texture->modifiedCount(), 2);

    EXPECT_TRUE(t.texture->Undo());
    EXPECT_EQ(t.image().Bytes(), initial);
    EXPECT_FALSE(t.texture->Undo());

    ASSERT_TRUE(Painter::Submit(Stamp(TexelCentre(5, 5), 0.2f), *t.mesh, *t.texture));
    // A stored state, a recorded command and a changed image all exist at this point, so the
    // checks after the three clearing calls have something to disprove.
    t.texture->StoreState();
    t.texture->Clear();
    t.texture->ClearCommands();
    t.texture->ClearStates();
    EXPECT_EQ(t.image().Bytes(), initial);
    EXPECT_TRUE(t.texture->commands().empty());
    EXPECT_EQ(t.texture->stateCount(), 0);
}

TEST_F(PaintTest, APreviewPaintsOverACopyUntilHidden) {
    Target t = MakeTarget("Wall");
    const auto initial = t.image().Bytes();
    CommandDecal preview = Stamp(TexelCentre(32, 32), 0.2f);
    // The flag is on the command itself and sends the paint to a separate preview texture. The
    // real image keeps its bytes and nothing is added to the recorded commands.
    preview.preview = true;
    bool reportedPreview = false;
    // The listener is told whether the change was a preview, which lets it tell a passing mark
    // from a lasting one.
    t.texture->onModified().AddListener([&](bool p) { reportedPreview = p; });
    ASSERT_TRUE(Painter::Submit(preview, *t.mesh, *t.texture));
    EXPECT_TRUE(reportedPreview);
    EXPECT_EQ(t.image().Bytes(), initial);
    ASSERT_NE(t.texture->Preview(), nullptr);
    EXPECT_NE(t.texture->Preview()->image().Get32(32, 32), Color32(Color::white));
    EXPECT_TRUE(t.texture->commands().empty());
    t.texture->HidePreview();
    EXPECT_EQ(t.texture->Preview(), nullptr);
}

TEST_F(PaintTest, EveryPaintedCommandIsAnnouncedOnceWithItsTexture) {
    Target a = MakeTarget("A");
    Target b = MakeTarget("B");
    std::vector<std::pair<PaintableTexture*, Vector3>> seen;
    PaintableTexture::OnAddCommandGlobal().AddListener(
        [&](PaintableTexture* texture, const CommandDecal* c) { seen.emplace_back(texture, c->position); });
    ASSERT_TRUE(Painter::Submit(Stamp(TexelCentre(1, 1), 0.1f), *a.mesh, *a.texture));
    ASSERT_TRUE(Painter::Submit(Stamp(TexelCentre(2, 2), 0.1f), *b.mesh, *b.texture));
    // A disabled texture makes Submit return false and must not be announced either, so the list
    // stays at two entries.
    b.texture->SetEnabled(false);
    EXPECT_FALSE(Painter::Submit(Stamp(TexelCentre(3, 3), 0.1f), *b.mesh, *b.texture));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, a.texture);
    EXPECT_EQ(seen[1].first, b.texture);
    EXPECT_EQ(seen[1].second, TexelCentre(2, 2));
}

TEST_F(PaintTest, ALocalCopyTransformedBackIsTheCommand) {
    auto* space = world.CreateGameObject("Pose")->transform();
    space->SetPosition({3, -2, 7});
    space->SetRotation(Quaternion::Euler(20, 135, -10));
    // The scale is uneven on purpose. Points have to pass through the full matrix, while the
    // direction comes back by rotation alone, which is why Transform takes the rotation as a
    // separate argument. A uniform scale of 1 would hide a mix-up of the two.
    space->SetLocalScale({1, 2, 1});
    CommandDecal c = Stamp({3.5f, -1, 7.2f}, 0.3f);
    c.SetLocation({3.5f, -1, 7.2f}, {3.8f, -1.1f, 7}, {3, -2, 7}, {4, -2, 8}, true, true);
    c.direction = Vector3(0.6f, 0, 0.8f);

    std::unique_ptr<CommandDecal> local = c.SpawnCopyLocal(*space);
    EXPECT_EQ(local->position, space->InverseTransformPoint(c.position));
    EXPECT_EQ(local->direction, space->InverseTransformDirection(c.direction));
    local->Transform(space->localToWorldMatrix(), space->rotation());

    // The way there and back goes through floating-point matrices, so the values are compared
    // within 1e-5 and not for equality. All four corners are checked because a quad uses each of
    // them.
    for (auto [back, original] : {std::pair{local->position, c.position}, {local->endPosition, c.endPosition},
                                  {local->position2, c.position2}, {local->endPosition2, c.endPosition2},
                                  {local->direction, c.direction}}) {
        EXPECT_NEAR((back - original).magnitude(), 0, 1e-5f);
    }
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(local->matrix[i], c.matrix[i], 1e-5f) << i;
        EXPECT_NEAR(local->tileMatrix[i], c.tileMatrix[i], 1e-5f) << i;
    }
    EXPECT_EQ(local->extrusions, Extrusions::Quad);
    EXPECT_TRUE(local->clip);
    EXPECT_EQ(local->color, c.color);
    // Return takes ownership, so local must not be used afterwards. The count of 1 relies on the
    // pool holding no spares before this point.
    CommandPool::Return(std::move(local));
    EXPECT_EQ(CommandPool::SpareCount(), 1);
    EXPECT_EQ(CommandPool::Take()->position, Vector3());  // handed out reset
}

TEST_F(PaintTest, TwoPaintablesFedTheSameCommandsHoldTheSameBytes) {
    // Three peers' copies: two where the object stands the same, one where it
    // stands elsewhere and is fed the local-space strokes.
    Target a = MakeTarget("A");
    Target b = MakeTarget("B");
    Target moved = MakeTarget("Moved");
    moved.object->transform()->SetPosition({40, 1, -3});
    moved.object->transform()->SetRotation(Quaternion::Euler(0, 90, 0));

    // The fixed seed gives the same strokes in every run, so a mismatch can be reproduced.
    Random random(7);
    for (int s = 0; s < 60; ++s) {
        brush.blendMode = BlendMode::Of(s % BlendMode::Count);
        brush.hardness = random.Range(0.5f, 4.0f);
        brush.opacity = random.Range(0.1f, 1.0f);
        CommandDecal c = Stamp({random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), 0}, random.Range(0.05f, 0.5f),
                               Color(random.value(), random.value(), random.value(), random.value()));
        // Every third stroke becomes a line. Its last argument, clip, alternates with s: off at 0,
        // on at 3, off at 6.
        if (s % 3 == 0) c.SetLocation(c.position, c.position + Vector3(random.Range(-0.5f, 0.5f), 0.2f, 0), true, s % 2);
        ASSERT_TRUE(Painter::Submit(c, *a.mesh, *a.texture));
        ASSERT_TRUE(Painter::Submit(c, *b.mesh, *b.texture));
        // The copy is taken relative to A's transform and then painted on the moved object as a
        // command in that object's own space. Where the object stands in the world therefore plays
        // no part.
        std::unique_ptr<CommandDecal> local = c.SpawnCopyLocal(*a.object->transform());
        ASSERT_TRUE(Painter::SubmitLocal(*local, *moved.mesh, *moved.texture));
        CommandPool::Return(std::move(local));
    }
    // Without this check, three images that were never painted would pass as equal.
    EXPECT_NE(a.image().Bytes(), a.texture->initialImage().Bytes());
    // The bytes must match exactly. Later strokes blend with what earlier ones left, so a small
    // difference in one stroke could be carried on into the next.
    EXPECT_EQ(a.image().Bytes(), b.image().Bytes());
    EXPECT_EQ(a.image().Bytes(), moved.image().Bytes());
}

// A plain disc stamp of one colour takes the painter's four-texel path;
// a white tile texture changes no colour but sends the same strokes down
// the texel-by-texel path. Both must leave the same bytes, in byte and in
// float images, for every blend mode.
TEST_F(PaintTest, TheFourTexelPathPaintsTheSameBytesAsTheTexelPath) {
    auto white = render::Texture2D::Create(1, 1);
    white->image().Fill(Color::white);
    for (render::TextureFormat format : {render::TextureFormat::RGBA32, render::TextureFormat::RGBAFloat}) {
        SCOPED_TRACE(static_cast<int>(format));
        // The third image stands in for the texture's initial one, which ReplaceOriginal reads. It
        // varies from texel to texel, so reading the wrong texel would show up as a difference.
        render::Image lanes(kSize, kSize, format), texels(kSize, kSize, format), original(kSize, kSize, format);
        lanes.Fill(Color(0.2f, 0.5f, 0.7f, 0.6f));
        texels.Fill(Color(0.2f, 0.5f, 0.7f, 0.6f));
        Random random(11);
        for (int j = 0; j < kSize; ++j) {
            for (int i = 0; i < kSize; ++i) original.Set(i, j, Color(random.value(), random.value(), 0.3f, 1));
        }
        for (int s = 0; s < 70; ++s) {
            brush.blendMode = BlendMode::Of(s % BlendMode::Count);
            // This follows the line above because assigning the blend mode also overwrites its
            // colour.
            brush.blendMode.color = Color(random.value(), random.value(), random.value(), random.value());
            if (s % 4 == 1) brush.blendMode.channels = Vector4(random.value(), 1, 0.5f, random.value());
            brush.hardness = random.Range(0.5f, 4.0f);
            brush.opacity = random.Range(0.1f, 1.0f);
            brush.in3D = s % 5 != 0;
            // The ranges are wide on purpose. With z up to 0.5 away and a radius as small as 0.03,
            // some 3D stamps miss the square, and a colour alpha of up to 1.2 goes past full.
            CommandDecal c = Stamp({random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-0.5f, 0.5f)},
                                   random.Range(0.03f, 0.8f),
                                   Color(random.value(), random.value(), random.value(), random.Range(0.0f, 1.2f)));
            ASSERT_TRUE(DecalRasterizer::Paint(c, *Square(), lanes, original));
            // The same command is painted again with only the tile added, so every other input is
            // equal on both paths.
            c.tileTexture = white;
            c.tileOpacity = 1;
            ASSERT_TRUE(DecalRasterizer::Paint(c, *Square(), texels, original));
        }
        // Compared after all 70 strokes, so both paths must also agree when they start from what
        // they painted before.
        EXPECT_EQ(lanes.Bytes(), texels.Bytes());
    }
}

TEST_F(PaintTest, HostileValuesPaintNothingAndAreNotAnnounced) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Target t = MakeTarget("Wall");
    int announced = 0;
    PaintableTexture::OnAddCommandGlobal().AddListener([&](PaintableTexture*, const CommandDecal*) { ++announced; });
    struct Case {
        const char* name;
        // The lambdas capture nothing so that they convert to plain function pointers. NaN and
        // infinity are therefore handed in as arguments.
        void (*spoil)(CommandDecal&, float, float);
    };
    // Besides values that are not finite, the table holds finite ones that cannot be used. A box
    // scaled by 0 along y has no inverse, a matrix with m30 = 1 is not affine, and the extrusion,
    // blend and shape channel cases use numbers outside the known sets.
    const Case cases[] = {
        {"NaN position", [](CommandDecal& c, float n, float) { c.position.x = n; }},
        {"NaN end position", [](CommandDecal& c, float n, float) { c.endPosition2.z = n; }},
        {"infinite colour", [](CommandDecal& c, float, float i) { c.color.g = i; }},
        {"NaN opacity", [](CommandDecal& c, float n, float) { c.opacity = n; }},
        {"infinite hardness", [](CommandDecal& c, float, float i) { c.hardness = i; }},
        {"NaN matrix", [](CommandDecal& c, float n, float) { c.matrix.m12 = n; }},
        {"NaN tile matrix", [](CommandDecal& c, float n, float) { c.tileMatrix.m03 = n; }},
        {"NaN normal range", [](CommandDecal& c, float n, float) { c.normalBack.y = n; }},
        {"NaN blend channel", [](CommandDecal& c, float n, float) { c.blend.channels.w = n; }},
        {"infinite kernel", [](CommandDecal& c, float, float i) { c.blend.kernel = i; }},
        {"NaN direction", [](CommandDecal& c, float n, float) { c.direction.y = n; }},
        {"huge box", [](CommandDecal& c, float, float) { c.matrix = Matrix4x4::Scale({1e9f, 1e9f, 1e9f}); }},
        {"flat box", [](CommandDecal& c, float, float) { c.matrix = Matrix4x4::Scale({1, 0, 1}); }},
        {"zero matrix", [](CommandDecal& c, float, float) { c.matrix = Matrix4x4::zero; }},
        {"projective matrix", [](CommandDecal& c, float, float) { c.matrix.m30 = 1; }},
        {"far away", [](CommandDecal& c, float, float) { c.position = {1e20f, 0, 0}; }},
        {"far sweep", [](CommandDecal& c, float, float) { c.SetLocation({0, 0, 0}, {0, 1e30f, 0}, true, false); }},
        {"unknown extrusion", [](CommandDecal& c, float, float) { c.extrusions = static_cast<Extrusions>(7); }},
        {"unknown blend", [](CommandDecal& c, float, float) { c.blend.index = 99; }},
        {"negative blend", [](CommandDecal& c, float, float) { c.blend.index = -1; }},
        {"unknown shape channel", [](CommandDecal& c, float, float) { c.shapeChannel = 4; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts from a valid stamp, so the one spoiled field is what gets it refused.
        CommandDecal c = Stamp(TexelCentre(32, 32), 0.3f);
        k.spoil(c, nan, inf);
        EXPECT_FALSE(DecalRasterizer::IsPaintable(c));
        EXPECT_FALSE(Painter::Submit(c, *t.mesh, *t.texture));
        // Both ways in are tried, as a command in local space must be held to the same rules as
        // one in world space.
        EXPECT_FALSE(Painter::SubmitLocal(c, *t.mesh, *t.texture));
    }
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(t.image().Bytes(), t.texture->initialImage().Bytes());
    EXPECT_TRUE(t.texture->commands().empty());

    // Extreme but finite values that are allowed stay inside the texture.
    CommandDecal bright = Stamp(TexelCentre(32, 32), 0.3f, Color(1e30f, -1e30f, 0, 1e30f));
    bright.hardness = 1e30f;
    bright.opacity = 1e30f;
    // These values are finite, so the command is accepted, and the result is held to the range of
    // a byte: 1e30 ends at 255 and -1e30 at 0.
    EXPECT_TRUE(Painter::Submit(bright, *t.mesh, *t.texture));
    EXPECT_EQ(t.image().Get32(32, 32), Color32(255, 0, 0, 255));
}

TEST_F(PaintTest, AMeshWithBadUvsOrIndicesIsSkippedSafely) {
    auto mesh = Square();
    mesh->SetUVs({{0, 0}, {std::numeric_limits<float>::quiet_NaN(), 1}, {1, 1}, {1e30f, -1e30f}});
    Target t = MakeTarget("Odd", mesh);
    // A broken UV does not make Submit fail. Only the return value is checked, since what matters
    // is that painting ends normally with UVs that are NaN or far outside the texture.
    EXPECT_TRUE(Painter::Submit(Stamp(TexelCentre(32, 32), 0.5f), *t.mesh, *t.texture));
    auto noUv = Square();
    noUv->SetUVs({});
    Target bare = MakeTarget("Bare", noUv);
    // With no UVs at all there is nothing to map the mesh onto the texture, so here Submit returns
    // false.
    EXPECT_FALSE(Painter::Submit(Stamp(TexelCentre(32, 32), 0.5f), *bare.mesh, *bare.texture));
}

}  // namespace
}  // namespace hs::paint::test

namespace hs::paint::test {
namespace {

TEST_F(PaintTest, AQuadPaintsTheAreaItSweepsAndAShapeTextureMasksTheStamp) {
    Target t = MakeTarget("Wall");
    brush.hardness = 100;
    CommandDecal quad = Stamp(TexelCentre(10, 10), 0.05f);
    // From the segment x = 10..50 at row 10 up to the same at row 50.
    quad.SetLocation(TexelCentre(10, 10), TexelCentre(10, 50), TexelCentre(50, 10), TexelCentre(50, 50), true, true);
    ASSERT_TRUE(Painter::Submit(quad, *t.mesh, *t.texture));
    // Texel (30, 30) is 20 texels from the nearest edge, far more than the radius of 0.05, or 1.6
    // texels. It is red only if the inside is filled and not just the outline.
    for (auto [i, j] : {std::pair{10, 10}, {30, 30}, {50, 50}, {12, 48}}) {
        EXPECT_EQ(t.image().Get32(i, j), Color32(Color::red)) << i << "," << j;
    }
    EXPECT_EQ(t.image().Get32(5, 30), Color32(Color::white));
    EXPECT_EQ(t.image().Get32(30, 55), Color32(Color::white));

    // Alpha 0 on the left half of the stamp, 1 on the right.
    auto shape = render::Texture2D::Create(2, 1);
    // Point filtering keeps a hard border between the two halves. Smoothing would mix their alphas
    // near the middle.
    shape->filterMode = render::FilterMode::Point;
    shape->SetPixel(0, 0, Color::clear);
    shape->SetPixel(1, 0, Color::white);
    brush.shape = shape;
    Target masked = MakeTarget("Masked");
    ASSERT_TRUE(Painter::Submit(Stamp(TexelCentre(32, 32), 0.3f), *masked.mesh, *masked.texture));
    // Both texels are four columns from the centre, well within the radius of 0.3, or 9.6 texels.
    // The mask alone decides that the left one stays white.
    EXPECT_EQ(masked.image().Get32(28, 32), Color32(Color::white));
    EXPECT_EQ(masked.image().Get32(36, 32), Color32(Color::red));
}

TEST_F(PaintTest, ActivationShowsThePaintedImageInTheRenderersMaterial) {
    auto* object = world.CreateGameObject("Body");
    object->AddComponent<render::MeshFilter>()->SetSharedMesh(Square());
    auto* renderer = object->AddComponent<render::MeshRenderer>();
    auto shared = render::Material::Create();
    // Two materials are set so that slot 1 has to be honoured: the shared one that must stay
    // unchanged is the second.
    renderer->SetSharedMaterials({render::Material::Create(), shared});
    auto* mesh = object->AddComponent<PaintableMesh>();
    auto* texture = object->AddComponent<PaintableTexture>();
    texture->source = render::Texture2D::Create(8, 8);
    texture->source->Fill(Color::green);
    texture->slot = 1;
    texture->property = "_BaseMap";
    brush.hardness = 100;

    // Nothing activates the mesh or the texture beforehand, so the first Submit has to do it.
    ASSERT_TRUE(Painter::Submit(Stamp(TexelCentre(32, 32), 0.3f), *mesh, *texture));
    EXPECT_TRUE(mesh->activated());
    ASSERT_TRUE(texture->activated());
    // materials() gives the renderer's own copies, and the painted texture is put on the copy in
    // slot 1.
    EXPECT_EQ(renderer->materials()[1]->GetTexture("_BaseMap"), texture->Current());
    EXPECT_EQ(shared->GetTexture("_BaseMap"), nullptr);  // the asset is untouched
    // The source is 8 by 8, so the checks read texel (4, 4). Painted image, initial image and
    // source are separate: only the first turns red, which keeps the source usable by others and
    // the initial image fit for a later Clear.
    EXPECT_EQ(texture->Current()->image().Get32(4, 4), Color32(Color::red));
    EXPECT_EQ(texture->initialImage().Get32(4, 4), Color32(Color::green));
    EXPECT_EQ(texture->source->GetPixel(4, 4), Color::green);
}

}  // namespace
}  // namespace hs::paint::test
