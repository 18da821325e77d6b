#pragma once

#include <functional>
#include <string>
#include <utility>

namespace hs::engine {

class GameObject;

// What Instantiate copies: a name and a function that fills a fresh root
// object (components, fields, children). Each Instantiate runs the builder
// on a new object, so copies share nothing; a template's objects need no
// clone hooks.
class ObjectTemplate {
public:
    using Builder = std::function<void(GameObject& root)>;

    ObjectTemplate() = default;
    ObjectTemplate(std::string name, Builder build) : name_(std::move(name)), build_(std::move(build)) {}

    const std::string& name() const { return name_; }
    const Builder& builder() const { return build_; }
    explicit operator bool() const { return static_cast<bool>(build_); }

private:
    std::string name_;
    Builder build_;
};

}  // namespace hs::engine
