#pragma once

#include <string>

#include "platform/engine/ObjectTemplate.h"

namespace hs::assets {

// A template the asynchronous loader can instantiate, named by its key. An
// empty reference (no template) stands for an unset entry in a list.
struct AssetReference {
    std::string Key;
    engine::ObjectTemplate Template;

    bool RuntimeKeyIsValid() const { return !Key.empty() && static_cast<bool>(Template); }
    explicit operator bool() const { return RuntimeKeyIsValid(); }
};

}  // namespace hs::assets
