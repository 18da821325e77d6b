#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Color.h"

namespace hs::render {

class Texture;

enum class ShaderPropertyType { Color = 0, Float = 1, Texture = 2 };

struct ShaderProperty {
    std::string name;
    ShaderPropertyType type = ShaderPropertyType::Float;
};

// A shader is its name and its properties in declaration order; a material
// made from it has those properties. Shaders are found by name in the
// current World's registry, which also holds the global shader values.
class Shader {
public:
    Shader(std::string name, std::vector<ShaderProperty> properties)
        : name_(std::move(name)), properties_(std::move(properties)) {}

    const std::string& name() const { return name_; }
    const std::vector<ShaderProperty>& properties() const { return properties_; }

    // The registered shader of that name, or null.
    static std::shared_ptr<Shader> Find(std::string_view name);
    // Replaces a shader of the same name.
    static std::shared_ptr<Shader> Register(std::string name, std::vector<ShaderProperty> properties);

    static void SetGlobalFloat(std::string_view name, float value);
    // 0 for a name never set.
    static float GetGlobalFloat(std::string_view name);
    static void SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> texture);
    static std::shared_ptr<Texture> GetGlobalTexture(std::string_view name);

private:
    std::string name_;
    std::vector<ShaderProperty> properties_;
};

}  // namespace hs::render
