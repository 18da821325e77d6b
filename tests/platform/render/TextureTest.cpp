#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"

namespace hs::render {
namespace {

class TextureTest : public ::testing::Test {
protected:
    TextureTest() : world(sim.AddWorld("render")), scope(world) {}

    // 2 x 1: black on the left, white on the right.
    std::shared_ptr<Texture2D> Strip() {
        auto t = Texture2D::Create(2, 1);
        t->SetPixel(0, 0, Color::black);
        t->SetPixel(1, 0, Color::white);
        return t;
    }

    engine::testing::Sim sim;
    engine::World& world;
    engine::WorldScope scope;
};

TEST(TextureWrapTest, CoordinatesWrapPerMode) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        TextureWrapMode mode;
        float t;
        float expected;
    };
    const Case cases[] = {
        {TextureWrapMode::Repeat, 1.25f, 0.25f},     {TextureWrapMode::Clamp, 1.25f, 1.0f},
        {TextureWrapMode::Mirror, 1.25f, 0.75f},     {TextureWrapMode::MirrorOnce, 1.25f, 1.0f},
        {TextureWrapMode::Repeat, -0.25f, 0.75f},    {TextureWrapMode::Clamp, -0.25f, 0.0f},
        {TextureWrapMode::Mirror, -0.25f, 0.25f},    {TextureWrapMode::MirrorOnce, -0.25f, 0.25f},
        {TextureWrapMode::Mirror, 2.25f, 0.25f},     {TextureWrapMode::MirrorOnce, -0.75f, 0.75f},
        {TextureWrapMode::Repeat, 3.0f, 0.0f},       {TextureWrapMode::Clamp, 0.5f, 0.5f},
        {TextureWrapMode::Repeat, nan, 0.0f},        {TextureWrapMode::Mirror, 1e30f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(WrapCoordinate(c.mode, c.t), c.expected, 1e-6f) << static_cast<int>(c.mode) << " at " << c.t;
    }
}

TEST(TextureWrapTest, TexelIndicesWrapPerMode) {
    struct Case {
        TextureWrapMode mode;
        int index;
        int expected;  // in a row of 4
    };
    const Case cases[] = {
        {TextureWrapMode::Repeat, 5, 1},     {TextureWrapMode::Repeat, -1, 3},    {TextureWrapMode::Clamp, 5, 3},
        {TextureWrapMode::Clamp, -1, 0},     {TextureWrapMode::Mirror, 4, 3},     {TextureWrapMode::Mirror, -1, 0},
        {TextureWrapMode::Mirror, 9, 1},     {TextureWrapMode::MirrorOnce, -1, 0}, {TextureWrapMode::MirrorOnce, -3, 2},
        {TextureWrapMode::MirrorOnce, -9, 3}, {TextureWrapMode::MirrorOnce, 6, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WrapTexel(c.mode, c.index, 4), c.expected) << static_cast<int>(c.mode) << " at " << c.index;
    }
}

TEST_F(TextureTest, BilinearSamplingBlendsTexelCentresWithTheWrapModes) {
    auto t = Strip();
    struct Case {
        TextureWrapMode wrap;
        float u;
        float expected;  // grey level
    };
    const Case cases[] = {
        {TextureWrapMode::Clamp, 0.25f, 0.0f},  // centre of the black texel
        {TextureWrapMode::Clamp, 0.75f, 1.0f},  // centre of the white texel
        {TextureWrapMode::Clamp, 0.5f, 0.5f},   {TextureWrapMode::Clamp, 0.0f, 0.0f},
        {TextureWrapMode::Clamp, 1.0f, 1.0f},   {TextureWrapMode::Repeat, 0.0f, 0.5f},  // white from the far side
        {TextureWrapMode::Repeat, 1.0f, 0.5f},  {TextureWrapMode::Mirror, 0.0f, 0.0f},
        {TextureWrapMode::Clamp, 0.375f, 0.25f},
    };
    for (const Case& c : cases) {
        t->SetWrapMode(c.wrap);
        Color s = t->GetPixelBilinear(c.u, 0.5f);
        EXPECT_NEAR(s.r, c.expected, 1e-5f) << static_cast<int>(c.wrap) << " at " << c.u;
        EXPECT_NEAR(s.a, 1.0f, 1e-6f);
    }
    EXPECT_EQ(t->GetPixelBilinear(std::numeric_limits<float>::infinity(), 0.5f), t->GetPixelBilinear(0, 0.5f));
}

TEST_F(TextureTest, AnUnreadableTextureRefusesCpuReadsButBlitsAndReadsBackThroughATarget) {
    auto source = Strip();
    source->name = "wall";
    source->SetReadable(false);
    EXPECT_THROW(source->GetPixel(0, 0), TextureNotReadableException);
    EXPECT_THROW(source->GetPixelBilinear(0.5f, 0.5f), TextureNotReadableException);
    EXPECT_THROW(source->GetRawTextureData(), TextureNotReadableException);

    // The readable copy: draw into a temporary target, read it back, restore.
    RenderTexture* before = RenderTexture::active();
    auto target = RenderTexture::GetTemporary(2, 1);
    Graphics::Blit(*source, *target);
    RenderTexture::SetActive(target.get());
    auto copy = Texture2D::Create(2, 1);
    copy->ReadPixels(0, 0, 2, 1, 0, 0);
    RenderTexture::SetActive(before);
    RenderTexture::ReleaseTemporary(target);

    EXPECT_EQ(copy->GetPixel(0, 0), Color::black);
    EXPECT_EQ(copy->GetPixel(1, 0), Color::white);
    EXPECT_EQ(RenderTexture::TemporaryCountInUse(), 0);
    EXPECT_EQ(RenderTexture::active(), nullptr);
}

TEST_F(TextureTest, ReadBackNeedsAnActiveTargetAndARectangleInsideBoth) {
    auto copy = Texture2D::Create(2, 2);
    EXPECT_THROW(copy->ReadPixels(0, 0, 1, 1, 0, 0), InvalidOperationException);
    auto target = RenderTexture::Create(2, 2);
    RenderTexture::SetActive(target.get());
    EXPECT_THROW(copy->ReadPixels(1, 1, 2, 2, 0, 0), ArgumentOutOfRangeException);
    EXPECT_THROW(copy->ReadPixels(0, 0, 2, 2, 1, 0), ArgumentOutOfRangeException);
    RenderTexture::SetActive(nullptr);
}

TEST_F(TextureTest, BlitScalesBySamplingAndCopyNeedsOneSize) {
    auto source = Strip();
    source->SetWrapMode(TextureWrapMode::Clamp);
    auto wide = RenderTexture::Create(4, 1);
    Graphics::Blit(*source, *wide);
    const float expected[] = {0.0f, 0.25f, 0.75f, 1.0f};
    for (int x = 0; x < 4; ++x) EXPECT_NEAR(wide->image().Get(x, 0).r, expected[x], 1.0f / 255) << x;

    EXPECT_THROW(Graphics::CopyTexture(*source, *wide), ArgumentException);
    auto same = RenderTexture::Create(2, 1, 0, TextureFormat::RGBAFloat);
    Graphics::CopyTexture(*source, *same);
    EXPECT_EQ(same->image().Get(1, 0), Color::white);
}

TEST_F(TextureTest, TemporaryTargetsAreReusedClearedAndReleasedOnce) {
    auto first = RenderTexture::GetTemporary(4, 4);
    first->image().Fill(Color::red);
    RenderTexture::ReleaseTemporary(first);
    RenderTexture::ReleaseTemporary(first);  // twice changes nothing
    auto second = RenderTexture::GetTemporary(4, 4);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->image().Get(0, 0), Color::clear);
    auto other = RenderTexture::GetTemporary(4, 4, 0, TextureFormat::RGBAFloat);
    EXPECT_NE(other, first);
    EXPECT_EQ(RenderTexture::TemporaryCountInUse(), 2);
}

TEST_F(TextureTest, ImagesStartZeroAndRefuseBadSizes) {
    auto t = Texture2D::Create(3, 2, TextureFormat::RGBAFloat);
    for (std::uint8_t b : t->GetRawTextureData()) EXPECT_EQ(b, 0);
    EXPECT_THROW(Texture2D::Create(0, 2), ArgumentOutOfRangeException);
    EXPECT_THROW(Texture2D::Create(2, 100000), ArgumentOutOfRangeException);
    EXPECT_THROW(t->SetPixels(std::vector<Color>(5)), ArgumentException);
}

}  // namespace
}  // namespace hs::render
