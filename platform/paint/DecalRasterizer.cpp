#include "platform/paint/DecalRasterizer.h"

#include <algorithm>
#include <cmath>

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

// Edge function of (x, y) against the edge from (ax, ay) to (bx, by).
float Edge(float ax, float ay, float bx, float by, float x, float y) {
    return (bx - ax) * (y - ay) - (by - ay) * (x - ax);
}

// One side owns a texel centre lying exactly on a shared edge.
bool OwnsZero(float ax, float ay, float bx, float by) {
    float dy = by - ay;
    return dy > 0 || (dy == 0 && bx - ax < 0);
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
    const bool isFloat = render::IsFloatFormat(target.format());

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

            for (int y = minY; y <= maxY; ++y) {
                const float py = static_cast<float>(y) + 0.5f;
                for (int x = minX; x <= maxX; ++x) {
                    const float px = static_cast<float>(x) + 0.5f;
                    const float e12 = Edge(x1, y1, x2, y2, px, py);
                    const float e20 = Edge(x2, y2, x0, y0, px, py);
                    const float e01 = Edge(x0, y0, x1, y1, px, py);
                    if (e12 < 0 || e20 < 0 || e01 < 0) continue;
                    if ((e12 == 0 && !own12) || (e20 == 0 && !own20) || (e01 == 0 && !own01)) continue;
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
                    const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(W) +
                                           static_cast<std::size_t>(x);
                    const Color first = readsOriginal ? original.Get(x, y) : Color::clear;
                    if (isFloat) {
                        Color& texel = target.texelsFloat()[at];
                        texel = c.blend.Blend(texel, colour, k, first);
                    } else {
                        Color32& texel = target.texels32()[at];
                        texel = Color32(c.blend.Blend(Color(texel), colour, k, first));
                    }
                }
            }
        }
    }
    return true;
}

}  // namespace hs::paint
