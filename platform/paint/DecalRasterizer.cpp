#include "platform/paint/DecalRasterizer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/core/Triangle.h"
#include "platform/render/Texture.h"


namespace hs::paint {

namespace {

bool Finite(float f) { return std::isfinite(f); }
bool Finite(Vector2 v) { return Finite(v.x) && Finite(v.y); }
bool Finite(Vector3 v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(Vector4 v) { return Finite(v.x) && Finite(v.y) && Finite(v.z) && Finite(v.w); }
bool Finite(Color c) { return Finite(c.r) && Finite(c.g) && Finite(c.b) && Finite(c.a); }
bool Finite(const Matrix4x4& m) {
    for (float f : m.Elements()) {
        if (!Finite(f)) return false;
    }
    return true;
}
bool Near(Vector3 v, float limit) {
    return std::fabs(v.x) <= limit && std::fabs(v.y) <= limit && std::fabs(v.z) <= limit;
}
float Clamp01(float t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }
// Plain comparisons: the library's fmin and fmax are calls, and these run
// for every triangle of the mesh.
// A texel bound from a float that may lie far outside the texture (wild
// uvs): clamped before the conversion, which is undefined out of range.
int TexelBound(float v, int lo, int hi) {
    if (!(v > static_cast<float>(lo))) return lo;
    if (v >= static_cast<float>(hi)) return hi;
    return static_cast<int>(v);
}

float Min3(float a, float b, float c) {
    float m = a < b ? a : b;
    return m < c ? m : c;
}
float Max3(float a, float b, float c) {
    float m = a > b ? a : b;
    return m > c ? m : c;
}

// q lies over or under triangle abc, its edges included: the way from q to
// its nearest point of the triangle runs along the normal.
bool Over(const TriangleClosestPoint& nearest, Vector3 q, Vector3 a, Vector3 b, Vector3 c) {
    if (nearest.onFace) return true;
    Vector3 away = q - nearest.point;
    Vector3 n = Vector3::Cross(b - a, c - a);
    float lengths = away.sqrMagnitude() * n.sqrMagnitude();
    return Vector3::Cross(away, n).sqrMagnitude() <= 1e-6f * lengths;
}

// Where the stamp is centred for a texel at q (decal space), or false when
// a clipped sweep leaves it out.
struct Sweep {
    Extrusions kind = Extrusions::Point;
    bool clip = false;
    Vector3 a, b, a2, b2;  // decal space

    bool Centre(Vector3 q, Vector3& centre) const {
        switch (kind) {
            case Extrusions::Point: centre = a; return true;
            case Extrusions::Line: {
                Vector3 ab = b - a;
                float len2 = ab.sqrMagnitude();
                if (len2 <= 1e-12f) {
                    centre = a;
                    return true;
                }
                float t = Vector3::Dot(q - a, ab) / len2;
                if (clip && (t < 0 || t >= 1)) return false;
                centre = a + ab * Clamp01(t);
                return true;
            }
            case Extrusions::Quad: {
                TriangleClosestPoint first = ClosestPointOnTriangle(q, a, b, a2);
                TriangleClosestPoint second = ClosestPointOnTriangle(q, b, b2, a2);
                bool firstNearer = (first.point - q).sqrMagnitude() <= (second.point - q).sqrMagnitude();
                const TriangleClosestPoint& best = firstNearer ? first : second;
                if (clip && !Over(first, q, a, b, a2) && !Over(second, q, b, b2, a2)) return false;
                centre = best.point;
                return true;
            }
        }
        return false;
    }

    void Bounds(Vector3& lo, Vector3& hi) const {
        const Vector3 pts[] = {a, b, a2, b2};
        int n = kind == Extrusions::Point ? 1 : (kind == Extrusions::Line ? 2 : 4);
        lo = hi = pts[0];
        for (int i = 1; i < n; ++i) {
            lo = Vector3(std::fmin(lo.x, pts[i].x), std::fmin(lo.y, pts[i].y), std::fmin(lo.z, pts[i].z));
            hi = Vector3(std::fmax(hi.x, pts[i].x), std::fmax(hi.y, pts[i].y), std::fmax(hi.z, pts[i].z));
        }
    }
};

float Channel(Color c, int channel) {
    switch (channel) {
        case 0: return c.r;
        case 1: return c.g;
        case 2: return c.b;
        default: return c.a;
    }
}

Color Sample(const render::Texture& t, float u, float v) {
    return t.filterMode == render::FilterMode::Point ? t.image().SamplePoint(u, v, t.wrapModeU, t.wrapModeV)
                                                     : t.image().SampleBilinear(u, v, t.wrapModeU, t.wrapModeV);
}

// A byte texel as a Color, by table: the same byte / 255 without four
// divisions a texel.
constexpr std::array<float, 256> kUnit = [] {
    std::array<float, 256> unit{};
    for (int i = 0; i < 256; ++i) unit[static_cast<std::size_t>(i)] = static_cast<float>(i) / 255.0f;
    return unit;
}();
Color ToColor(Color32 texel) {
    return {kUnit[texel.r], kUnit[texel.g], kUnit[texel.b], kUnit[texel.a]};
}

// Edge function of (x, y) against the edge from (ax, ay) to (bx, by).
float Edge(float ax, float ay, float bx, float by, float x, float y) {
    return (bx - ax) * (y - ay) - (by - ay) * (x - ax);
}

// One side owns a texel centre lying exactly on a shared edge.
bool OwnsZero(float ax, float ay, float bx, float by) {
    float dy = by - ay;
    return dy > 0 || (dy == 0 && bx - ax < 0);
}

// TexelBound(floor(v)) and TexelBound(ceil(v)) without the library calls
// (the run search makes them for every row).
int FloorBound(float v, int lo, int hi) {
    if (!(v > static_cast<float>(lo))) return lo;
    if (v >= static_cast<float>(hi)) return hi;
    const int whole = static_cast<int>(v);  // lo < v < hi
    return static_cast<float>(whole) > v ? whole - 1 : whole;
}
int CeilBound(float v, int lo, int hi) {
    if (!(v > static_cast<float>(lo))) return lo;
    if (v >= static_cast<float>(hi)) return hi;
    const int whole = static_cast<int>(v);
    return static_cast<float>(whole) < v ? whole + 1 : whole;
}

// Texel coordinates well inside float's exact integers.
bool Tame(float v) { return std::fabs(v) < 1e6f; }

// One triangle edge along a texel row: Edge's value as a row term minus a
// column term, the same products in the same order. Along a row the value
// is monotonic (rounding keeps order), so the texels an edge covers are a
// run from one end, found from an estimate and then checked exactly.
struct RowEdge {
    float dx, dy, ax, ay;
    bool ownsZero;
    float perDy = dy != 0 ? 1.0f / dy : 0.0f;  // for the estimate only

    float Row(float py) const { return dx * (py - ay); }
    float At(float row, float px) const { return row - dy * (px - ax); }
    bool Covers(float e) const { return !(e < 0) && !(e == 0 && !ownsZero); }
    bool CoversTexel(float row, int x) const { return Covers(At(row, static_cast<float>(x) + 0.5f)); }

    // Narrows [from, to] to the texels this edge covers (empty: from > to).
    [[gnu::always_inline]] void Clip(float row, int& from, int& to) const {
        if (from > to) return;
        if (dy == 0) {
            if (!CoversTexel(row, from)) to = from - 1;
            return;
        }
        // The value is zero at px = ax + row / dy.
        const float zero = ax + row * perDy - 0.5f;
        if (dy > 0) {  // covers the left part of the row
            int last = FloorBound(zero, from - 1, to);
            while (last >= from && !CoversTexel(row, last)) --last;
            while (last < to && CoversTexel(row, last + 1)) ++last;
            to = last;
        } else {  // covers the right part
            int first = CeilBound(zero, from, to + 1);
            while (first <= to && !CoversTexel(row, first)) ++first;
            while (first > from && CoversTexel(row, first - 1)) --first;
            from = first;
        }
    }
};

// Four texels of a row at once: the same operations in the same order as
// the texel loop in Paint, one lane a texel, so the bytes are the same.
using Lanes = float __attribute__((vector_size(16)));
using Mask = std::int32_t __attribute__((vector_size(16)));
constexpr int kLanes = 4;

Lanes Select(Mask m, Lanes yes, Lanes no) {
    return reinterpret_cast<Lanes>((reinterpret_cast<Mask>(yes) & m) | (reinterpret_cast<Mask>(no) & ~m));
}
Lanes Abs(Lanes v) { return reinterpret_cast<Lanes>(reinterpret_cast<Mask>(v) & 0x7fffffff); }
// Correctly rounded on every lane, as std::sqrt is.
Lanes Sqrt(Lanes v) {
#if defined(__SSE2__)
    return _mm_sqrt_ps(v);
#else
    for (int i = 0; i < kLanes; ++i) v[i] = std::sqrt(v[i]);
    return v;
#endif
}
Lanes Clamp01(Lanes t) {
    const Lanes zero{}, one = zero + 1.0f;
    return Select(t < 0.0f, zero, Select(t > 1.0f, one, t));
}

// The blend modes that move every channel towards a target colour by its
// channel's strength (BlendMode::Blend's Towards), done as one lane a
// channel.
bool TowardsTarget(int index) {
    return index == BlendMode::AlphaBlend || index == BlendMode::Replace || index == BlendMode::ReplaceOriginal ||
           index == BlendMode::ReplaceCustom;
}
Lanes ToLanes(Color c) { return Lanes{c.r, c.g, c.b, c.a}; }
Color ToColor(Lanes v) { return {v[0], v[1], v[2], v[3]}; }
[[gnu::always_inline]] inline Lanes TargetOf(const BlendMode& mode, Color colour, Color original) {
    switch (mode.index) {
        case BlendMode::AlphaBlend: return Lanes{colour.r, colour.g, colour.b, 1.0f};
        case BlendMode::ReplaceOriginal: return ToLanes(original);
        case BlendMode::ReplaceCustom: return ToLanes(mode.color);
        default: return ToLanes(colour);  // Replace
    }
}
Lanes Towards(Lanes from, Lanes to, Lanes t) { return from + (to - from) * t; }

// Color32's conversion (Color32::ToByte) on every channel at once.
[[gnu::always_inline]] inline Color32 ToBytes(Lanes c) {
    const Lanes zero{};
    const Mask full = c >= 1.0f;
    const Lanes scaled = Select((c > 0.0f) & ~full, c * 255.0f, zero);
    Mask whole = __builtin_convertvector(scaled, Mask);
    const Lanes fraction = scaled - __builtin_convertvector(whole, Lanes);
    whole -= (fraction > 0.5f) | ((fraction == 0.5f) & ((whole & 1) != 0));  // true is -1
    whole = (whole & ~full) | (full & 255);
    // Every lane is 0..255.
#if defined(__SSE2__)
    const __m128i words = _mm_packs_epi32(reinterpret_cast<__m128i>(whole), reinterpret_cast<__m128i>(whole));
    const auto packed = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    return {static_cast<std::uint8_t>(packed), static_cast<std::uint8_t>(packed >> 8),
            static_cast<std::uint8_t>(packed >> 16), static_cast<std::uint8_t>(packed >> 24)};
#else
    using Bytes = std::uint8_t __attribute__((vector_size(4)));
    const Bytes bytes = __builtin_convertvector(whole, Bytes);
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
#endif
}

// Blends a stroke into the target's texels.
struct Blender {
    const BlendMode& mode;
    render::Image& target;
    const render::Image& original;
    bool readsOriginal;
    bool isFloat = render::IsFloatFormat(target.format());
    bool byLanes = TowardsTarget(mode.index);
    Lanes channels{mode.channels.x, mode.channels.y, mode.channels.z, mode.channels.w};

    // Colour at strength k into texel (x, y), at index at.
    [[gnu::always_inline]] void operator()(std::size_t at, int x, int y, Color colour, float k) const {
        if (byLanes) {
            Toward(at, TargetOf(mode, colour, Original(x, y)), k);
        } else if (isFloat) {
            Color& texel = target.texelsFloat()[at];
            texel = mode.Blend(texel, colour, k, Original(x, y));
        } else {
            Color32& texel = target.texels32()[at];
            texel = Color32(mode.Blend(ToColor(texel), colour, k, Original(x, y)));
        }
    }
    // A byLanes mode's step towards `to` (its TargetOf) at strength k.
    [[gnu::always_inline]] void Toward(std::size_t at, Lanes to, float k) const {
        if (isFloat) {
            Color& texel = target.texelsFloat()[at];
            texel = ToColor(Towards(ToLanes(texel), to, k * channels));
        } else {
            Color32& texel = target.texels32()[at];
            texel = ToBytes(Towards(ToLanes(ToColor(texel)), to, k * channels));
        }
    }
    Color Original(int x, int y) const { return readsOriginal ? original.Get(x, y) : Color::clear; }
};

// A point stamp without shape, colour or tile textures.
struct DiscStamp {
    Vector3 centre;  // decal space
    bool in3D;
    float hardness, opacity;
    float alpha;  // the colour's alpha weight, applied when useAlpha
    bool useAlpha;
};

struct DiscTriangle {
    const RowEdge &edge12, &edge20, &edge01;
    Vector3 q0, p1, p2;  // decal-space corners, in edge order
    float invArea;
};

// The covered run from..to of one row of a triangle under a disc stamp,
// given the edges' row terms; put(x, k) for each texel the stamp paints,
// left to right.
template <typename Put>
void PaintDiscRun(const DiscTriangle& t, const DiscStamp& s, float facing, float r12, float r20, float r01, int from,
                  int to, Put&& put) {
    const Mask step{0, 1, 2, 3};
    const Lanes centres{0.5f, 1.5f, 2.5f, 3.5f};  // x + i + 0.5 is exact either way
    for (int x = from; x <= to; x += kLanes) {
        const Lanes px = static_cast<float>(x) + centres;
        const Mask beyond = (x + step) > to;
        const Lanes e12 = r12 - t.edge12.dy * (px - t.edge12.ax);
        const Lanes e20 = r20 - t.edge20.dy * (px - t.edge20.ax);
        const Lanes e01 = r01 - t.edge01.dy * (px - t.edge01.ax);
        const Lanes b0 = e12 * t.invArea, b1 = e20 * t.invArea, b2 = e01 * t.invArea;
        const Lanes dx = (t.q0.x * b0 + t.p1.x * b1) + t.p2.x * b2 - s.centre.x;
        const Lanes dy = (t.q0.y * b0 + t.p1.y * b1) + t.p2.y * b2 - s.centre.y;
        Mask out = beyond | (Abs(dx) > 1.0f) | (Abs(dy) > 1.0f);
        if (s.in3D) {
            const Lanes dz = (t.q0.z * b0 + t.p1.z * b1) + t.p2.z * b2 - s.centre.z;
            out |= Abs(dz) > 1.0f;
        }
        const Lanes r2 = dx * dx + dy * dy;
        const Lanes shape = 1.0f - Sqrt(r2);
        Lanes k = Clamp01(shape * s.hardness) * s.opacity * facing;
        // A strength at or below zero stays so under a weight of 0..1.
        if (s.useAlpha) k *= s.alpha;
        const Mask paints = (k > 0.0f) & ~out;
        if (!(paints[0] | paints[1] | paints[2] | paints[3])) continue;
        for (int i = 0; i < kLanes; ++i) {
            if (paints[i]) put(x + i, k[i]);
        }
    }
}

}  // namespace

bool DecalRasterizer::IsPaintable(const CommandDecal& c) {
    if (!Finite(c.position) || !Finite(c.endPosition) || !Finite(c.position2) || !Finite(c.endPosition2)) return false;
    if (!Finite(c.matrix) || !Finite(c.tileMatrix) || !Finite(c.direction)) return false;
    if (!Finite(c.color) || !Finite(c.opacity) || !Finite(c.hardness) || !Finite(c.wrapping)) return false;
    if (!Finite(c.normalFront) || !Finite(c.normalBack)) return false;
    if (!Finite(c.blend.color) || !Finite(c.blend.kernel) || !Finite(c.blend.channels)) return false;
    if (!Finite(c.tileOpacity) || !Finite(c.tileTransition)) return false;
    int kind = static_cast<int>(c.extrusions);
    if (kind < 0 || kind > 2 || !c.blend.IsKnown() || c.shapeChannel < 0 || c.shapeChannel > 3) return false;
    for (Vector3 p : {c.position, c.endPosition, c.position2, c.endPosition2, c.matrix.GetPosition()}) {
        if (!Near(p, kMaxCoordinate)) return false;
    }
    // Each box axis is twice its matrix column's length.
    for (int i = 0; i < 3; ++i) {
        Vector4 col = c.matrix.GetColumn(i);
        float len = std::sqrt(col.x * col.x + col.y * col.y + col.z * col.z);
        if (!(len * 2 <= kMaxDecalExtent) || len <= 1e-6f) return false;
    }
    if (c.matrix.m30 != 0 || c.matrix.m31 != 0 || c.matrix.m32 != 0 || c.matrix.m33 != 1) return false;
    float det = c.matrix.determinant();
    return Finite(det) && std::fabs(det) > 1e-15f;
}

bool DecalRasterizer::Paint(const CommandDecal& c, const render::Mesh& mesh, render::Image& target,
                            const render::Image& original) {
    if (!IsPaintable(c)) return false;
    const auto& vertices = mesh.vertexData();
    const auto& uvs = mesh.uvData();
    if (uvs.size() != vertices.size() || target.empty()) return false;
    const bool readsOriginal = c.blend.index == BlendMode::ReplaceOriginal && original.width() == target.width() &&
                               original.height() == target.height();

    const Matrix4x4 toDecal = c.matrix.inverse();
    Sweep sweep;
    sweep.kind = c.extrusions;
    sweep.clip = c.clip;
    sweep.a = toDecal.MultiplyPoint3x4(c.position);
    sweep.b = toDecal.MultiplyPoint3x4(c.endPosition);
    sweep.a2 = toDecal.MultiplyPoint3x4(c.position2);
    sweep.b2 = toDecal.MultiplyPoint3x4(c.endPosition2);
    Vector3 lo, hi;
    sweep.Bounds(lo, hi);
    lo -= Vector3(1, 1, 1);
    hi += Vector3(1, 1, 1);
    const Vector3 towards = c.direction.normalized() * -1.0f;
    const bool useAlpha = c.blend.index <= BlendMode::Multiply;
    const float opacity = Clamp01(c.opacity);
    const float hardness = std::max(c.hardness, 0.0f);
    const bool tiled = c.tileTexture && c.tileOpacity > 0;
    const float tileOpacity = Clamp01(c.tileOpacity);
    if (opacity <= 0 || hardness <= 0) return true;

    const int W = target.width();
    const int H = target.height();

    const Blender put{c.blend, target, original, readsOriginal};
    // A plain disc of one colour, the usual brush, takes the lanes path.
    const bool disc = c.extrusions == Extrusions::Point && !c.shape && !c.texture && !tiled;
    // Its target colour is the same for every texel but in ReplaceOriginal.
    const bool discTarget = put.byLanes && c.blend.index != BlendMode::ReplaceOriginal;
    const Lanes discTo = TargetOf(c.blend, c.color, Color::clear);
    const DiscStamp discStamp{sweep.a, c.in3D, hardness, opacity, useAlpha ? Clamp01(c.color.a) : 1.0f, useAlpha};

    std::vector<Vector3> decalVerts(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) decalVerts[i] = toDecal.MultiplyPoint3x4(vertices[i]);

    for (const auto& indices : mesh.subMeshData()) {
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
            const auto i0 = static_cast<std::size_t>(indices[t]);
            const auto i1 = static_cast<std::size_t>(indices[t + 1]);
            const auto i2 = static_cast<std::size_t>(indices[t + 2]);
            if (i0 >= vertices.size() || i1 >= vertices.size() || i2 >= vertices.size()) continue;
            const Vector3 q0 = decalVerts[i0], q1 = decalVerts[i1], q2 = decalVerts[i2];
            // Box test in decal space.
            if (Max3(q0.x, q1.x, q2.x) < lo.x || Min3(q0.x, q1.x, q2.x) > hi.x ||
                Max3(q0.y, q1.y, q2.y) < lo.y || Min3(q0.y, q1.y, q2.y) > hi.y) {
                continue;
            }
            if (c.in3D &&
                (Max3(q0.z, q1.z, q2.z) < lo.z || Min3(q0.z, q1.z, q2.z) > hi.z)) {
                continue;
            }

            // Facing weight from the face normal (front faces wind clockwise).
            float facing = 1;
            if (towards.sqrMagnitude() > 0) {
                Vector3 n = Vector3::Cross(vertices[i1] - vertices[i0], vertices[i2] - vertices[i0]).normalized();
                if (n.sqrMagnitude() == 0) continue;
                float e = Vector3::Dot(n, towards);
                facing = e >= 0 ? Clamp01(e * c.normalFront.x + c.normalFront.y)
                                : Clamp01(-e * c.normalBack.x + c.normalBack.y);
                if (facing <= 0) continue;
            }

            // One winding in texel space.
            std::size_t k1 = i1, k2 = i2;
            if (!std::isfinite(uvs[i0].x + uvs[i0].y + uvs[i1].x + uvs[i1].y + uvs[i2].x + uvs[i2].y)) continue;
            const float x0 = uvs[i0].x * W, y0 = uvs[i0].y * H;
            float area = Edge(x0, y0, uvs[k1].x * W, uvs[k1].y * H, uvs[k2].x * W, uvs[k2].y * H);
            if (area == 0) continue;
            if (area < 0) {
                std::swap(k1, k2);
                area = -area;
            }
            const float x1 = uvs[k1].x * W, y1 = uvs[k1].y * H;
            const float x2 = uvs[k2].x * W, y2 = uvs[k2].y * H;
            const Vector3 p1 = decalVerts[k1], p2 = decalVerts[k2];
            const Vector3 l0 = vertices[i0], l1 = vertices[k1], l2 = vertices[k2];

            int minX = TexelBound(std::floor(Min3(x0, x1, x2) - 0.5f), 0, W);
            int maxX = TexelBound(std::ceil(Max3(x0, x1, x2) - 0.5f), -1, W - 1);
            int minY = TexelBound(std::floor(Min3(y0, y1, y2) - 0.5f), 0, H);
            int maxY = TexelBound(std::ceil(Max3(y0, y1, y2) - 0.5f), -1, H - 1);
            const bool own12 = OwnsZero(x1, y1, x2, y2);
            const bool own20 = OwnsZero(x2, y2, x0, y0);
            const bool own01 = OwnsZero(x0, y0, x1, y1);
            const float invArea = 1.0f / area;

            const RowEdge edge12{x2 - x1, y2 - y1, x1, y1, own12};
            const RowEdge edge20{x0 - x2, y0 - y2, x2, y2, own20};
            const RowEdge edge01{x1 - x0, y1 - y0, x0, y0, own01};
            // Far from the texture's range the run search's estimates are
            // meaningless: such a triangle is scanned texel by texel.
            const bool tame = Tame(x0) && Tame(y0) && Tame(x1) && Tame(y1) && Tame(x2) && Tame(y2);
            const DiscTriangle tri{edge12, edge20, edge01, q0, p1, p2, invArea};
            for (int y = minY; y <= maxY; ++y) {
                const float py = static_cast<float>(y) + 0.5f;
                const float r12 = edge12.Row(py), r20 = edge20.Row(py), r01 = edge01.Row(py);
                int from = minX, to = maxX;
                if (tame) {
                    edge12.Clip(r12, from, to);
                    edge20.Clip(r20, from, to);
                    edge01.Clip(r01, from, to);
                }
                const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(W);
                if (disc && tame) {
                    PaintDiscRun(tri, discStamp, facing, r12, r20, r01, from, to, [&](int x, float k) {
                        const std::size_t at = row + static_cast<std::size_t>(x);
                        if (discTarget) {
                            put.Toward(at, discTo, k);
                        } else {
                            put(at, x, y, c.color, k);
                        }
                    });
                    continue;
                }
                for (int x = from; x <= to; ++x) {
                    const float px = static_cast<float>(x) + 0.5f;
                    const float e12 = edge12.At(r12, px), e20 = edge20.At(r20, px), e01 = edge01.At(r01, px);
                    if (!tame && (!edge12.Covers(e12) || !edge20.Covers(e20) || !edge01.Covers(e01))) continue;
                    const float b0 = e12 * invArea, b1 = e20 * invArea, b2 = e01 * invArea;
                    const Vector3 q = q0 * b0 + p1 * b1 + p2 * b2;
                    Vector3 centre;
                    if (!sweep.Centre(q, centre)) continue;
                    const Vector3 d = q - centre;
                    if (std::fabs(d.x) > 1 || std::fabs(d.y) > 1 || (c.in3D && std::fabs(d.z) > 1)) continue;
                    const float su = d.x * 0.5f + 0.5f, sv = d.y * 0.5f + 0.5f;
                    float shape = c.shape ? Channel(Sample(*c.shape, su, sv), c.shapeChannel)
                                          : 1.0f - std::sqrt(d.x * d.x + d.y * d.y);
                    float k = Clamp01(shape * hardness) * opacity * facing;
                    if (!(k > 0)) continue;
                    Color colour = c.color;
                    if (c.texture) colour = colour * Sample(*c.texture, su, sv);
                    if (tiled) {
                        Vector3 tileAt = c.tileMatrix.MultiplyPoint3x4(l0 * b0 + l1 * b1 + l2 * b2);
                        colour = colour * Color::LerpUnclamped(Color::white, Sample(*c.tileTexture, tileAt.x, tileAt.y),
                                                               tileOpacity);
                    }
                    if (useAlpha) k *= Clamp01(colour.a);
                    if (!(k > 0)) continue;
                    put(row + static_cast<std::size_t>(x), x, y, colour, k);
                }
            }
        }
    }
    return true;
}

}  // namespace hs::paint
