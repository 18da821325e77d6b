/*
 * Keeps a list of named properties, seeded from the shader and searched in order by name. Setters
 * go through Ensure, which adds a missing property; getters go through Find and fall back to a
 * default. Each property has a slot for every kind of value, and the recorded type does not limit
 * which slot is read or written.
 */
#include "platform/render/Material.h"

namespace hs::render {

// Takes only names and types from the shader; values start at Property's defaults. A null shader
// leaves the material unnamed and without properties.
Material::Material(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) {
    if (!shader_) return;
    name = shader_->name();
    for (const ShaderProperty& p : shader_->properties()) {
        Property prop;
        prop.name = p.name;
        prop.type = p.type;
        properties_.push_back(std::move(prop));
    }
}

std::shared_ptr<Material> Material::Create(std::shared_ptr<Shader> shader, std::string name) {
    auto material = std::make_shared<Material>(std::move(shader));
    // An empty name keeps the one taken from the shader.
    if (!name.empty()) material->name = std::move(name);
    return material;
}

const Material::Property* Material::Find(std::string_view propertyName) const {
    for (const Property& p : properties_) {
        if (p.name == propertyName) return &p;
    }
    return nullptr;
}

// The type counts only when the property is added: SetFloat on a Color property stores the float
// and leaves the type Color. The returned reference points into properties_, so use it before
// another property is added.
Material::Property& Material::Ensure(std::string_view propertyName, ShaderPropertyType type) {
    for (Property& p : properties_) {
        if (p.name == propertyName) return p;
    }
    Property prop;
    prop.name = std::string(propertyName);
    prop.type = type;
    properties_.push_back(std::move(prop));
    return properties_.back();
}

bool Material::HasProperty(std::string_view property) const { return Find(property) != nullptr; }

void Material::SetTexture(std::string_view property, std::shared_ptr<Texture> texture) {
    Ensure(property, ShaderPropertyType::Texture).texture = std::move(texture);
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view property) const {
    const Property* p = Find(property);
    return p ? p->texture : nullptr;
}

void Material::SetTextureScale(std::string_view property, Vector2 scale) {
    // Setting a scale on an unknown name adds a texture property with no texture, which
    // GetTexturePropertyNames then lists.
    Ensure(property, ShaderPropertyType::Texture).scale = scale;
}

Vector2 Material::GetTextureScale(std::string_view property) const {
    const Property* p = Find(property);
    return p ? p->scale : Vector2(1, 1);
}

void Material::SetTextureOffset(std::string_view property, Vector2 offset) {
    Ensure(property, ShaderPropertyType::Texture).offset = offset;
}

Vector2 Material::GetTextureOffset(std::string_view property) const {
    const Property* p = Find(property);
    return p ? p->offset : Vector2();
}

std::vector<std::string> Material::GetTexturePropertyNames() const {
    std::vector<std::string> names;
    for (const Property& p : properties_) {
        // Goes by the recorded type, so a name first added by SetFloat stays out even after
        // SetTexture.
        if (p.type == ShaderPropertyType::Texture) names.push_back(p.name);
    }
    return names;
}

void Material::SetColor(std::string_view property, Color color) {
    Ensure(property, ShaderPropertyType::Color).color = color;
}

Color Material::GetColor(std::string_view property) const {
    const Property* p = Find(property);
    return p ? p->color : Color();
}

void Material::SetFloat(std::string_view property, float value) {
    Ensure(property, ShaderPropertyType::Float).value = value;
}

float Material::GetFloat(std::string_view property) const {
    const Property* p = Find(property);
    return p ? p->value : 0.0f;
}

}  // namespace hs::render
