/*
 * Answers a component's name and tag from its game object, which must therefore be attached first,
 * and turns run-time types into short readable names.
 */
#include "platform/engine/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/engine/GameObject.h"

namespace hs::engine {

const std::string& Component::name() const { return gameObject_->name(); }
void Component::SetName(std::string name) { gameObject_->SetName(std::move(name)); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(const std::string& tag) const { return gameObject_->CompareTag(tag); }

std::string Component::TypeName() const { return TypeNameOf(typeid(*this)); }

std::string TypeNameOf(const std::type_info& type) {
    const char* mangled = type.name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    // When demangling fails, the raw name is still a usable answer.
    std::string full = status == 0 && demangled ? demangled.get() : mangled;
    // Drop namespaces but keep template arguments whole.
    auto cut = full.find('<');
    // Searching back from the first '<' ignores colons inside the arguments: a::Box<b::Item> is
    // cut after a:: and gives Box<b::Item>.
    auto colon = full.rfind("::", cut == std::string::npos ? std::string::npos : cut);
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

}  // namespace hs::engine
