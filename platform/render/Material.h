#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Vector2.h"
#include "platform/render/Shader.h"

namespace hs::render {

class Texture;

// Named properties in declaration order: first the shader's, then any a
// setter added. HasProperty answers for both. Getters of a missing
// property give the type's zero (no texture, black, 0, scale one).
class Material {
public:
    std::string name;
    // Geometry 2000, transparent 3000.
    int renderQueue = 2000;

    explicit Material(std::shared_ptr<Shader> shader = nullptr);
    static std::shared_ptr<Material> Create(std::shared_ptr<Shader> shader = nullptr, std::string name = {});
    // A copy with its own property values (a renderer's instance).
    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

    const std::shared_ptr<Shader>& shader() const { return shader_; }

    bool HasProperty(std::string_view property) const;

    void SetTexture(std::string_view property, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> GetTexture(std::string_view property) const;
    void SetTextureScale(std::string_view property, Vector2 scale);
    Vector2 GetTextureScale(std::string_view property) const;
    void SetTextureOffset(std::string_view property, Vector2 offset);
    Vector2 GetTextureOffset(std::string_view property) const;
    // Texture properties in order.
    std::vector<std::string> GetTexturePropertyNames() const;

    void SetColor(std::string_view property, Color color);
    Color GetColor(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property) const;

private:
    struct Property {
        std::string name;
        ShaderPropertyType type = ShaderPropertyType::Float;
        float value = 0;
        Color color;
        std::shared_ptr<Texture> texture;
        Vector2 scale{1, 1};
        Vector2 offset;
    };
    const Property* Find(std::string_view name) const;
    Property& Ensure(std::string_view name, ShaderPropertyType type);

    std::shared_ptr<Shader> shader_;
    std::vector<Property> properties_;
};

}  // namespace hs::render
