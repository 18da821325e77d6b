#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"
#include "platform/core/Vector4.h"
#include "platform/net/Wire.h"
#include "platform/net/WireArchive.h"
#include "platform/paint/CommandDecal.h"
#include "platform/paint/PaintDecal.h"

namespace hs {

// One decal stroke as it travels, in the local space of the painted pose
// texture's object. Booleans are 0 or 1; matrices are four columns.
struct NetworkPosePaintStroke {
    static constexpr std::size_t Bytes = 284;

    std::int32_t Priority = 0;
    std::int32_t In3D = 1;
    std::int32_t Extrusions = 0;  // 0 point, 1 line, 2 quad
    std::int32_t Clip = 0;
    Vector3 Position, EndPosition, Position2, EndPosition2;
    Vector4 Matrix[4];
    Vector4 Color;
    float Opacity = 1;
    float Hardness = 1;
    float Wrapping = 0;
    Vector2 NormalFront, NormalBack;
    std::int32_t BlendIndex = 0;
    Vector4 BlendColor;
    float BlendKernel = 0;
    Vector4 BlendChannels;
    Vector4 TileMatrix[4];
    float TileOpacity = 0;
    float TileTransition = 0;

    // From a command already in the pose object's local space.
    static NetworkPosePaintStroke FromCommand(const paint::CommandDecal& local);
    // The local-space command a receiver paints: the stroke's fields, and
    // the textures, shape channel and normal fade of `brush` when there is
    // one. An unknown shape number paints a point.
    void FillCommand(paint::CommandDecal& command, const paint::PaintDecal* brush) const;

    // Every float finite, both booleans 0 or 1, the shape and blend numbers
    // known: what the host requires before it numbers a stroke.
    bool IsWellFormed() const;
};

struct NetworkPosePaintStrokeMessage {
    static constexpr std::size_t Bytes = 292;

    std::int32_t Generation = 0;
    std::int32_t Sequence = 0;  // host-assigned from 1; 0 in a client's request
    NetworkPosePaintStroke Stroke;
};

// The message as an RPC argument: its encoded bytes, copied as they stand.
struct PosePaintStrokeBytes {
    std::uint8_t bytes[NetworkPosePaintStrokeMessage::Bytes];
};

template <typename A, typename V>
void SerializeVector(A& a, V& v) {
    a.F32(v.x);
    a.F32(v.y);
    if constexpr (requires { v.z; }) a.F32(v.z);
    if constexpr (requires { v.w; }) a.F32(v.w);
}

// One layout for writing, reading and measuring (`S` is const when writing
// or measuring).
template <typename A, typename S>
    requires requires(S& s) { s.TileTransition; }
void Serialize(A& a, S& s) {
    a.I32(s.Priority);
    a.I32(s.In3D);
    a.I32(s.Extrusions);
    a.I32(s.Clip);
    SerializeVector(a, s.Position);
    SerializeVector(a, s.EndPosition);
    SerializeVector(a, s.Position2);
    SerializeVector(a, s.EndPosition2);
    for (auto& column : s.Matrix) SerializeVector(a, column);
    SerializeVector(a, s.Color);
    a.F32(s.Opacity);
    a.F32(s.Hardness);
    a.F32(s.Wrapping);
    SerializeVector(a, s.NormalFront);
    SerializeVector(a, s.NormalBack);
    a.I32(s.BlendIndex);
    SerializeVector(a, s.BlendColor);
    a.F32(s.BlendKernel);
    SerializeVector(a, s.BlendChannels);
    for (auto& column : s.TileMatrix) SerializeVector(a, column);
    a.F32(s.TileOpacity);
    a.F32(s.TileTransition);
}

template <typename A, typename M>
    requires requires(M& m) { m.Sequence; }
void Serialize(A& a, M& m) {
    a.I32(m.Generation);
    a.I32(m.Sequence);
    Serialize(a, m.Stroke);
}

PosePaintStrokeBytes EncodePosePaintStroke(const NetworkPosePaintStrokeMessage& message);
// Null unless `bytes` is exactly one message with finite floats; the
// flags and numbers are not checked (IsWellFormed).
std::optional<NetworkPosePaintStrokeMessage> DecodePosePaintStroke(std::span<const std::uint8_t> bytes);
net::MessageSize MeasurePosePaintStroke(const NetworkPosePaintStrokeMessage& message);

}  // namespace hs
