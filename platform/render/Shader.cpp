/*
 * Looks up shaders and global shader values by name in a registry kept in the current World's
 * slot, so each World has its own set. Register fills the shader map that Find reads, and the
 * global setters fill the maps their getters read. A lookup that finds nothing gives null, or 0
 * for a float.
 */
#include "platform/render/Shader.h"

#include <map>

#include "platform/engine/World.h"

namespace hs::render {

namespace {
struct ShaderRegistry {
    // The transparent comparator lets find() take a string_view without building a string first.
    std::map<std::string, std::shared_ptr<Shader>, std::less<>> shaders;
    std::map<std::string, float, std::less<>> globalFloats;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> globalTextures;
};

ShaderRegistry& Registry() { return engine::World::Current().Slot<ShaderRegistry>(); }
}  // namespace

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    auto& shaders = Registry().shaders;
    auto it = shaders.find(name);
    return it == shaders.end() ? nullptr : it->second;
}

std::shared_ptr<Shader> Shader::Register(std::string name, std::vector<ShaderProperty> properties) {
    // The name is copied here because the next line still needs it for the key.
    auto shader = std::make_shared<Shader>(name, std::move(properties));
    // Holders of a replaced shader keep the old object; only later Find calls see the new one.
    Registry().shaders[std::move(name)] = shader;
    return shader;
}

void Shader::SetGlobalFloat(std::string_view name, float value) {
    auto& floats = Registry().globalFloats;
    auto it = floats.find(name);
    if (it == floats.end()) {
        // The key string is built only the first time a name is set; later calls overwrite the
        // value in place.
        floats.emplace(std::string(name), value);
    } else {
        it->second = value;
    }
}

float Shader::GetGlobalFloat(std::string_view name) {
    auto& floats = Registry().globalFloats;
    auto it = floats.find(name);
    return it == floats.end() ? 0.0f : it->second;
}

void Shader::SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> texture) {
    // A null texture is stored as an entry, but it reads back the same as a name never set.
    Registry().globalTextures[std::string(name)] = std::move(texture);
}

std::shared_ptr<Texture> Shader::GetGlobalTexture(std::string_view name) {
    auto& textures = Registry().globalTextures;
    auto it = textures.find(name);
    return it == textures.end() ? nullptr : it->second;
}

}  // namespace hs::render
