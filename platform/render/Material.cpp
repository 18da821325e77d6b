#include "platform/render/Material.h"

#include <cmath>

namespace hs::render {

Material::Material(std::string name) : name_(std::move(name)) {}

Material::Material(const Material& other)
    : name_(other.name_ + " (Instance)"), floats_(other.floats_), colors_(other.colors_) {}

void Material::DeclareFloat(std::string property, float defaultValue) { floats_[std::move(property)] = defaultValue; }
void Material::DeclareColor(std::string property, Color defaultValue) { colors_[std::move(property)] = defaultValue; }

bool Material::HasProperty(std::string_view property) const {
    return floats_.find(property) != floats_.end() || colors_.find(property) != colors_.end();
}

void Material::SetFloat(std::string_view property, float value) {
    if (auto it = floats_.find(property); it != floats_.end() && std::isfinite(value)) it->second = value;
}

float Material::GetFloat(std::string_view property) const {
    auto it = floats_.find(property);
    return it != floats_.end() ? it->second : 0.0f;
}

void Material::SetColor(std::string_view property, Color value) {
    if (auto it = colors_.find(property); it != colors_.end()) it->second = value;
}

Color Material::GetColor(std::string_view property) const {
    auto it = colors_.find(property);
    return it != colors_.end() ? it->second : Color::clear;
}

}  // namespace hs::render
