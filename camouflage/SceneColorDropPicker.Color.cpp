/*
 * Turns a resolved surface point into a colour. The texture path finds a texture on the material,
 * scales and offsets the surface's UV, samples a CPU-readable form of the texture and may tint the
 * result; the other two paths blend vertex colours or read a colour property. Each reports failure
 * by returning false, so ResolveColor can try the next. Copies of unreadable textures are kept in
 * readableTextureCache, which spares later picks the GPU copy.
 */
#include <cmath>

#include "camouflage/SceneColorDropPicker.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"

namespace hs {

namespace {

std::shared_ptr<render::Texture2D> PlainTexture(const render::Material& material, const std::string& property) {
    return std::dynamic_pointer_cast<render::Texture2D>(material.GetTexture(property));
}

// The texture and the property holding it: the listed properties first,
// then any of the material's own, in its order.
std::shared_ptr<render::Texture2D> TryGetTexture(const render::Material& material,
                                                 const std::vector<std::string>& preferred, std::string& property) {
    // A property that exists but holds no Texture2D is passed over too, because the cast in
    // PlainTexture gives null for other texture kinds.
    for (const std::string& name : preferred) {
        if (!material.HasProperty(name)) continue;
        if (auto texture = PlainTexture(material, name)) {
            property = name;
            return texture;
        }
    }
    for (const std::string& name : material.GetTexturePropertyNames()) {
        if (auto texture = PlainTexture(material, name)) {
            property = name;
            return texture;
        }
    }
    return nullptr;
}

// Restores the active target and hands back the temporary one, however the copy ends.
class TemporaryTarget {
public:
    // The active target is noted before the temporary one is requested, as previous_ is declared
    // first and so initialised first.
    TemporaryTarget(int width, int height)
        : previous_(render::RenderTexture::active()),
          target_(render::RenderTexture::GetTemporary(width, height, 0, render::TextureFormat::RGBA32)) {}
    ~TemporaryTarget() {
        // The old target becomes active again before the temporary one is released, so a released
        // target is not left active.
        render::RenderTexture::SetActive(previous_);
        render::RenderTexture::ReleaseTemporary(target_);
    }
    TemporaryTarget(const TemporaryTarget&) = delete;
    TemporaryTarget& operator=(const TemporaryTarget&) = delete;
    render::RenderTexture& get() { return *target_; }

private:
    render::RenderTexture* previous_;
    std::shared_ptr<render::RenderTexture> target_;
};

}  // namespace

float SceneColorDropPicker::WrapUv(render::TextureWrapMode mode, float t) {
    // Mirror-once reflects like mirror here, at every whole number.
    if (mode == render::TextureWrapMode::MirrorOnce) mode = render::TextureWrapMode::Mirror;
    return render::WrapCoordinate(mode, t);
}

const render::Texture2D* SceneColorDropPicker::Readable(const std::shared_ptr<render::Texture2D>& texture) {
    if (texture->isReadable()) return texture.get();
    // Entries are keyed by the source's address, so while one exists the blit and the read-back
    // are not repeated.
    if (auto cached = readableTextureCache.find(texture.get()); cached != readableTextureCache.end())
        return cached->second.copy.get();
    auto copy = render::Texture2D::Create(texture->width(), texture->height(), render::TextureFormat::RGBA32);
    {
        // ReadPixels reads from the active render target, hence the blit into a temporary one that
        // is then made active. The inner scope ends its use as soon as the pixels are in the copy.
        TemporaryTarget target(texture->width(), texture->height());
        render::Graphics::Blit(*texture, target.get());
        render::RenderTexture::SetActive(&target.get());
        copy->ReadPixels(0, 0, texture->width(), texture->height(), 0, 0);
    }
    // The copy samples as its source does.
    copy->wrapModeU = texture->wrapModeU;
    copy->wrapModeV = texture->wrapModeV;
    copy->filterMode = texture->filterMode;
    readableTextureCache[texture.get()] = {texture, copy};
    return copy.get();
}

// textureFound is set even when the sample then fails, which lets ResolveColor tell a material
// without a texture from one whose UV could not be used.
bool SceneColorDropPicker::TryGetColorFromHit(const render::Material& material, const SurfaceData& surface,
                                              Color& color, bool& textureFound) {
    std::string property;
    const std::shared_ptr<render::Texture2D> texture = TryGetTexture(material, texturePropertyNames, property);
    textureFound = texture != nullptr;
    if (!texture) return false;
    const Vector2 scale = material.GetTextureScale(property);
    const Vector2 offset = material.GetTextureOffset(property);
    // With a UV of 0.75, a scale of 2 and an offset of 0.1, u is 1.6, which a repeating texture
    // wraps to 0.6.
    const float u = surface.uv.x * scale.x + offset.x;
    const float v = surface.uv.y * scale.y + offset.y;
    if (!std::isfinite(u) || !std::isfinite(v)) return false;
    const render::Texture2D* readable = Readable(texture);
    Color sample = readable->GetPixelBilinear(WrapUv(texture->wrapModeU, u), WrapUv(texture->wrapModeV, v));
    Color tint;
    // A material with none of the listed colour properties leaves the sample untinted.
    if (multiplyTextureByMaterialColor && TryGetMaterialColor(material, tint)) {
        sample = Color(sample.r * tint.r, sample.g * tint.g, sample.b * tint.b, sample.a * tint.a);
    }
    color = sample;
    return true;
}

bool SceneColorDropPicker::TryGetVertexColor(const SurfaceData& surface, Color& color) {
    if (!surface.hasTriangle || !surface.mesh) return false;
    try {
        const std::vector<Color>& colors = surface.mesh->colors();
        // A mesh without vertex colours gives an empty list, so count is 0 and the index check
        // below turns it down.
        const int count = static_cast<int>(colors.size());
        for (int index : {surface.vertexA, surface.vertexB, surface.vertexC})
            if (index < 0 || index >= count) return false;
        const Vector3 w = surface.barycentric;
        const Color a = colors[static_cast<std::size_t>(surface.vertexA)];
        const Color b = colors[static_cast<std::size_t>(surface.vertexB)];
        const Color c = colors[static_cast<std::size_t>(surface.vertexC)];
        // The weights follow the vertex order A, B, C: with weights 0.5, 0.25, 0.25 and reds 1, 0,
        // 0, the blended red is 0.5.
        color = Color(a.r * w.x + b.r * w.y + c.r * w.z, a.g * w.x + b.g * w.y + c.g * w.z,
                      a.b * w.x + b.b * w.y + c.b * w.z, a.a * w.x + b.a * w.y + c.a * w.z);
        return true;
    } catch (const render::MeshNotReadableException&) {
        return false;
    }
}

bool SceneColorDropPicker::TryGetMaterialColor(const render::Material& material, Color& color) const {
    // The order of colorPropertyNames decides: the first name the material has wins, whatever its
    // value.
    for (const std::string& name : colorPropertyNames) {
        if (!material.HasProperty(name)) continue;
        color = material.GetColor(name);
        return true;
    }
    return false;
}

}  // namespace hs
