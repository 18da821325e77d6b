#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Color.h"

namespace hs::render {

// A material on the CPU side: a name and the properties its shader has. A
// property the shader lacks is not set (HasProperty tells). Materials are
// shared assets held by pointer; a copy is a runtime instance.
class Material {
public:
    explicit Material(std::string name);
    // A runtime copy: the same properties and values, named as an instance.
    Material(const Material& other);
    Material& operator=(const Material&) = delete;

    const std::string& name() const { return name_; }

    // Template data: the shader's properties and their defaults.
    void DeclareFloat(std::string property, float defaultValue = 0);
    void DeclareColor(std::string property, Color defaultValue = Color::white);

    bool HasProperty(std::string_view property) const;
    // Ignored for a property the shader lacks or a non-finite value.
    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property) const;
    void SetColor(std::string_view property, Color value);
    Color GetColor(std::string_view property) const;

private:
    std::string name_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace hs::render
