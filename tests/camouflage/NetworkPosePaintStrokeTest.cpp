/*
 * Pins the wire form of a paint stroke and what each end makes of it. A sample stroke with
 * distinct float values is encoded and read back at fixed byte offsets, then decoded from buffers
 * of right and wrong length. The same sample is spoiled field by field for the validity check, and
 * turned into a decal command as a receiver would do it. The tests share no state; each builds its
 * own copy.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "camouflage/NetworkPosePaintStroke.h"

namespace hs {
namespace {

// Each float its own value so an offset shows which field sits there.
NetworkPosePaintStroke Distinct() {
    NetworkPosePaintStroke s;
    float next = 1;
    // Both helpers move the counter on by what they used: Position gets 1 to 3, EndPosition 4 to
    // 6, and Matrix begins at 13. Two swapped fields therefore cannot look alike.
    auto v3 = [&] { Vector3 v{next, next + 1, next + 2}; next += 3; return v; };
    auto v4 = [&] { Vector4 v{next, next + 1, next + 2, next + 3}; next += 4; return v; };
    // The integers stay within what IsWellFormed accepts, since another test uses this sample as
    // its valid case. The negative priority shows that the sign survives.
    s.Priority = -7;
    s.In3D = 1;
    s.Extrusions = 2;
    s.Clip = 1;
    s.Position = v3();
    s.EndPosition = v3();
    s.Position2 = v3();
    s.EndPosition2 = v3();
    for (auto& c : s.Matrix) c = v4();
    s.Color = v4();
    s.Opacity = next++;
    s.Hardness = next++;
    s.Wrapping = next++;
    s.NormalFront = {next, next + 1};
    next += 2;
    s.NormalBack = {next, next + 1};
    next += 2;
    s.BlendIndex = 6;
    s.BlendColor = v4();
    s.BlendKernel = next++;
    s.BlendChannels = v4();
    for (auto& c : s.TileMatrix) c = v4();
    s.TileOpacity = next++;
    s.TileTransition = next++;
    return s;
}

std::int32_t I32At(const PosePaintStrokeBytes& b, std::size_t at) {
    std::int32_t v;
    // Copying the bytes avoids reading through a pointer of the wrong type or alignment. The value
    // is taken in the machine's own byte order.
    std::memcpy(&v, b.bytes + at, 4);
    return v;
}
float F32At(const PosePaintStrokeBytes& b, std::size_t at) {
    float v;
    std::memcpy(&v, b.bytes + at, 4);
    return v;
}

TEST(NetworkPosePaintStroke, EveryFieldSitsAtItsOffset) {
    const NetworkPosePaintStrokeMessage message{3, 9, Distinct()};
    // The measured size has to agree with the constant.
    EXPECT_EQ(MeasurePosePaintStroke(message).Bytes, NetworkPosePaintStrokeMessage::Bytes);
    const PosePaintStrokeBytes b = EncodePosePaintStroke(message);
    EXPECT_EQ(I32At(b, 0), 3);
    EXPECT_EQ(I32At(b, 4), 9);
    const std::size_t s = 8;  // the stroke follows generation and sequence
    EXPECT_EQ(I32At(b, s + 0), -7);
    EXPECT_EQ(I32At(b, s + 4), 1);
    EXPECT_EQ(I32At(b, s + 8), 2);
    EXPECT_EQ(I32At(b, s + 12), 1);
    // The one integer that sits among the floats: NormalBack begins at 164 and takes 8 bytes, so
    // BlendIndex lands at 172.
    EXPECT_EQ(I32At(b, s + 172), 6);
    struct Float {
        std::size_t offset;
        float value;
    };
    const NetworkPosePaintStroke& d = message.Stroke;
    // Mostly the first component of each vector is looked up, as the rest follow it: Matrix
    // columns are 16 bytes apart, and the w of the last one sits at 112 + 12 = 124.
    for (const Float& f : {Float{16, d.Position.x}, Float{28, d.EndPosition.x}, Float{40, d.Position2.x},
                           Float{52, d.EndPosition2.x}, Float{64, d.Matrix[0].x}, Float{80, d.Matrix[1].x},
                           Float{96, d.Matrix[2].x}, Float{112, d.Matrix[3].x}, Float{124, d.Matrix[3].w},
                           Float{128, d.Color.x}, Float{144, d.Opacity}, Float{148, d.Hardness},
                           Float{152, d.Wrapping}, Float{156, d.NormalFront.x}, Float{164, d.NormalBack.x},
                           Float{176, d.BlendColor.x}, Float{192, d.BlendKernel}, Float{196, d.BlendChannels.x},
                           Float{212, d.TileMatrix[0].x}, Float{228, d.TileMatrix[1].x},
                           Float{244, d.TileMatrix[2].x}, Float{260, d.TileMatrix[3].x}, Float{276, d.TileOpacity},
                           Float{280, d.TileTransition}})
        EXPECT_EQ(F32At(b, s + f.offset), f.value) << "offset " << f.offset;
    // The last float begins at 280 and ends at 284, and with the 8 bytes in front the message ends
    // at 292 or later. The equality rules out anything after the stroke.
    EXPECT_EQ(s + NetworkPosePaintStroke::Bytes, NetworkPosePaintStrokeMessage::Bytes);
}

TEST(NetworkPosePaintStroke, DecodesOnlyWholeMessages) {
    const PosePaintStrokeBytes b = EncodePosePaintStroke({3, 9, Distinct()});
    auto back = DecodePosePaintStroke(b.bytes);
    ASSERT_TRUE(back);
    // Encoding the decoded message again and comparing bytes covers all fields at once, without a
    // comparison operator for the stroke.
    EXPECT_EQ(std::memcmp(EncodePosePaintStroke(*back).bytes, b.bytes, sizeof b.bytes), 0);
    // One byte short and, below, one byte too many: the length must match exactly, so a longer
    // buffer is not cut down to fit.
    EXPECT_FALSE(DecodePosePaintStroke(std::span(b.bytes, sizeof b.bytes - 1)));
    std::uint8_t longer[sizeof b.bytes + 1] = {};
    std::memcpy(longer, b.bytes, sizeof b.bytes);
    EXPECT_FALSE(DecodePosePaintStroke(longer));
}

TEST(NetworkPosePaintStroke, HostRefusesMalformedValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        // A plain function pointer cannot carry captures, so NaN and infinity come in as
        // arguments.
        void (*spoil)(NetworkPosePaintStroke&, float, float);
    };
    const Case cases[] = {
        {"NaN position", [](NetworkPosePaintStroke& s, float n, float) { s.Position.y = n; }},
        {"infinite matrix", [](NetworkPosePaintStroke& s, float, float i) { s.Matrix[2].z = i; }},
        {"NaN colour", [](NetworkPosePaintStroke& s, float n, float) { s.Color.w = n; }},
        {"infinite tile transition", [](NetworkPosePaintStroke& s, float, float i) { s.TileTransition = -i; }},
        {"3D flag 2", [](NetworkPosePaintStroke& s, float, float) { s.In3D = 2; }},
        {"clip flag -1", [](NetworkPosePaintStroke& s, float, float) { s.Clip = -1; }},
        {"shape 3", [](NetworkPosePaintStroke& s, float, float) { s.Extrusions = 3; }},
        {"shape -1", [](NetworkPosePaintStroke& s, float, float) { s.Extrusions = -1; }},
        {"blend 7", [](NetworkPosePaintStroke& s, float, float) { s.BlendIndex = 7; }},
        {"blend -1", [](NetworkPosePaintStroke& s, float, float) { s.BlendIndex = -1; }},
    };
    // The unspoiled sample must pass first; otherwise the refusals below would prove nothing about
    // the field each case changes.
    EXPECT_TRUE(Distinct().IsWellFormed());
    for (const Case& c : cases) {
        // A fresh copy per case, so one bad value never hides behind another.
        NetworkPosePaintStroke s = Distinct();
        c.spoil(s, nan, inf);
        EXPECT_FALSE(s.IsWellFormed()) << c.what;
    }
}

TEST(NetworkPosePaintStroke, ReceiverBuildsTheCommandFromTheStrokeAlone) {
    NetworkPosePaintStroke s = Distinct();
    // The validity check refuses this value, but building a command does not depend on that check
    // having run.
    s.Extrusions = 5;  // unknown shapes paint a point
    s.Matrix[0] = {0.1f, 0, 0, 0};
    s.Matrix[1] = {0, 0.1f, 0, 0};
    // The third column is the forward axis with its scale: (0, 0, -0.2) divided by its length 0.2
    // gives the direction (0, 0, -1) expected below.
    s.Matrix[2] = {0, 0, -0.2f, 0};
    s.Matrix[3] = {1, 2, 3, 1};
    paint::CommandDecal c;
    // Set beforehand to show that filling clears it, rather than leaving whatever the command
    // held.
    c.preview = true;
    s.FillCommand(c, nullptr);
    EXPECT_FALSE(c.preview);
    EXPECT_EQ(c.extrusions, paint::Extrusions::Point);
    EXPECT_EQ(c.position, s.Position);
    // With no brush given, the shape channel falls back to 3 and the textures stay null.
    EXPECT_EQ(c.shapeChannel, 3);
    EXPECT_EQ(c.texture, nullptr);
    EXPECT_EQ(c.shape, nullptr);
    EXPECT_EQ(c.tileTexture, nullptr);
    EXPECT_EQ(c.normalFront, s.NormalFront);
    EXPECT_EQ(c.normalBack, s.NormalBack);
    EXPECT_EQ(c.direction, (Vector3{0, 0, -1}));  // the matrix's forward, normalised
    EXPECT_EQ(NetworkPosePaintStroke::FromCommand(c).Matrix[3], s.Matrix[3]);

    // A zero forward axis has no direction. The result is the zero vector, not the NaN a division
    // by its length would give.
    s.Matrix[2] = {0, 0, 0, 0};
    s.FillCommand(c, nullptr);
    EXPECT_EQ(c.direction, Vector3{});

    // What the stroke does not carry comes from the receiver's own brush when there is one, here
    // channel 1 in place of 3.
    paint::PaintDecal brush;
    brush.shapeChannel = 1;
    s.FillCommand(c, &brush);
    EXPECT_EQ(c.shapeChannel, 1);
}

}  // namespace
}  // namespace hs
