#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/World.h"
#include "platform/net/NetworkObject.h"

namespace hs::net {

// The templates networked objects are spawned from, numbered 1, 2, 3, ...
// in registration order. Every peer must hold the same table: a spawn
// travels as the number. Worlds share one table through Install.
class NetworkTemplateTable {
public:
    NetworkPrefabRef Register(engine::ObjectTemplate objectTemplate);
    const engine::ObjectTemplate* Find(NetworkPrefabRef prefab) const;
    // The first template with that name, or an invalid reference.
    NetworkPrefabRef FindByName(std::string_view name) const;
    int Count() const { return static_cast<int>(templates_.size()); }

    // The World's table (an empty one until something is registered).
    static NetworkTemplateTable& Of(engine::World& world);
    // Makes `world` use `table` (the Sim's peers share one this way).
    static void Install(engine::World& world, std::shared_ptr<NetworkTemplateTable> table);

private:
    std::vector<engine::ObjectTemplate> templates_;
};

}  // namespace hs::net
