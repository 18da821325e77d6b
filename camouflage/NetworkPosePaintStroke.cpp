/*
 * Turns a paint command into a flat stroke record and back, and packs that record into a
 * fixed-size block of bytes for an RPC. A local-space command goes through FromCommand and
 * EncodePosePaintStroke on the way out, then through DecodePosePaintStroke and FillCommand on the
 * way in. Writing, reading and measuring share the Serialize templates, so their field order
 * cannot drift apart. Decoding does not check flags or shape and blend numbers; IsWellFormed does
 * that as a separate step.
 */
#include "camouflage/NetworkPosePaintStroke.h"

#include <algorithm>

namespace hs {

namespace {

bool IsFlag(std::int32_t v) { return v == 0 || v == 1; }

}  // namespace

NetworkPosePaintStroke NetworkPosePaintStroke::FromCommand(const paint::CommandDecal& c) {
    NetworkPosePaintStroke s;
    s.Priority = c.priority;
    s.In3D = c.in3D ? 1 : 0;
    s.Extrusions = static_cast<std::int32_t>(c.extrusions);
    s.Clip = c.clip ? 1 : 0;
    s.Position = c.position;
    s.EndPosition = c.endPosition;
    s.Position2 = c.position2;
    s.EndPosition2 = c.endPosition2;
    for (int i = 0; i < 4; ++i) {
        s.Matrix[i] = c.matrix.GetColumn(i);
        s.TileMatrix[i] = c.tileMatrix.GetColumn(i);
    }
    s.Color = c.color;
    s.Opacity = c.opacity;
    s.Hardness = c.hardness;
    s.Wrapping = c.wrapping;
    s.NormalFront = c.normalFront;
    s.NormalBack = c.normalBack;
    s.BlendIndex = c.blend.index;
    s.BlendColor = c.blend.color;
    s.BlendKernel = c.blend.kernel;
    s.BlendChannels = c.blend.channels;
    s.TileOpacity = c.tileOpacity;
    s.TileTransition = c.tileTransition;
    return s;
}

void NetworkPosePaintStroke::FillCommand(paint::CommandDecal& c, const paint::PaintDecal* brush) const {
    c.preview = false;
    c.priority = Priority;
    // The shape number picks the overload, and points the shape does not use are ignored: with
    // Extrusions 1, Position2 and EndPosition2 have no effect.
    switch (Extrusions) {
        case 2: c.SetLocation(Position, EndPosition, Position2, EndPosition2, In3D != 0, Clip != 0); break;
        case 1: c.SetLocation(Position, EndPosition, In3D != 0, Clip != 0); break;
        default: c.SetLocation(Position, In3D != 0); break;
    }
    c.blend.index = BlendIndex;
    c.blend.color = BlendColor;
    c.blend.texture = nullptr;
    c.blend.kernel = BlendKernel;
    c.blend.channels = BlendChannels;
    c.texture = brush ? brush->texture : nullptr;
    c.shape = brush ? brush->shape : nullptr;
    c.tileTexture = brush ? brush->tileTexture : nullptr;
    c.shapeChannel = brush ? brush->shapeChannel : 3;
    c.hardness = Hardness;
    c.wrapping = Wrapping;
    c.color = Color;
    c.opacity = Opacity;
    Matrix4x4 matrix, tile;
    for (int i = 0; i < 4; ++i) {
        matrix.SetColumn(i, Matrix[i]);
        tile.SetColumn(i, TileMatrix[i]);
    }
    c.tileMatrix = tile;
    c.tileOpacity = TileOpacity;
    c.tileTransition = TileTransition;
    // The stroke's own normal ranges stand for the brush's settings.
    c.normalFront = NormalFront;
    c.normalBack = NormalBack;
    c.matrix = matrix;
    // The direction is not sent but derived from the matrix's z axis: a third column of (0, 0, 2,
    // 0) gives (0, 0, 1). A near-zero axis gives a zero direction instead of a division by almost
    // nothing.
    const Vector3 forward = matrix.MultiplyVector(Vector3{0, 0, 1});
    c.direction = forward.magnitude() > 1e-5f ? forward.normalized() : Vector3{};
    c.mask = nullptr;
    c.depthMask = nullptr;
}

bool NetworkPosePaintStroke::IsWellFormed() const {
    // The measure refuses any float that is not finite.
    net::MeasureArchive measure;
    Serialize(measure, *this);
    return measure.Size().Fits && IsFlag(In3D) && IsFlag(Clip) && Extrusions >= 0 && Extrusions <= 2 &&
           BlendIndex >= 0 && BlendIndex < paint::BlendMode::Count;
}

PosePaintStrokeBytes EncodePosePaintStroke(const NetworkPosePaintStrokeMessage& message) {
    net::WireWriter w;
    net::WriteArchive a(w);
    Serialize(a, message);
    const net::Bytes bytes = w.Take();
    PosePaintStrokeBytes out{};
    // The array holds exactly 292 bytes: 4 for the generation, 4 for the sequence and 284 for the
    // stroke. A field added to Serialize needs both Bytes constants raised, or this copy runs past
    // the end.
    std::copy(bytes.begin(), bytes.end(), out.bytes);
    return out;
}

std::optional<NetworkPosePaintStrokeMessage> DecodePosePaintStroke(std::span<const std::uint8_t> bytes) {
    net::WireReader r(bytes);
    net::ReadArchive a(r);
    NetworkPosePaintStrokeMessage message;
    Serialize(a, message);
    // Both tests are needed: a 293-byte input reads one whole message without error and is refused
    // only because a byte is left over.
    if (!r.Ok() || !r.AtEnd()) return std::nullopt;
    return message;
}

net::MessageSize MeasurePosePaintStroke(const NetworkPosePaintStrokeMessage& message) {
    net::MeasureArchive a;
    Serialize(a, message);
    return a.Size();
}

}  // namespace hs
