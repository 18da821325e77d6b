/*
 * Keeps a numbered list of object templates for each World, held in a World slot. Register appends
 * and returns a number that Find turns back into the template.
 */
#include "platform/net/NetworkTemplateTable.h"

#include "platform/core/Exception.h"

namespace hs::net {
namespace {

struct TemplateSlot {
    // Starts non-null and Install rejects null, so Of can dereference it unchecked.
    std::shared_ptr<NetworkTemplateTable> table = std::make_shared<NetworkTemplateTable>();
};

}  // namespace

NetworkPrefabRef NetworkTemplateTable::Register(engine::ObjectTemplate objectTemplate) {
    if (!objectTemplate) throw ArgumentException("A networked template needs a builder.", "objectTemplate");
    templates_.push_back(std::move(objectTemplate));
    // The size after the push is the number, so the first template gets 1.
    return NetworkPrefabRef{static_cast<std::int32_t>(templates_.size())};
}

const engine::ObjectTemplate* NetworkTemplateTable::Find(NetworkPrefabRef prefab) const {
    if (!prefab.IsValid() || prefab.Id > Count()) return nullptr;
    // Id 1 is index 0. The pointer leads into the vector, so a later Register may invalidate it.
    return &templates_[static_cast<std::size_t>(prefab.Id - 1)];
}

NetworkPrefabRef NetworkTemplateTable::FindByName(std::string_view name) const {
    for (std::size_t i = 0; i < templates_.size(); ++i)
        if (templates_[i].name() == name) return NetworkPrefabRef{static_cast<std::int32_t>(i + 1)};
    return {};
}

NetworkTemplateTable& NetworkTemplateTable::Of(engine::World& world) { return *world.Slot<TemplateSlot>().table; }

void NetworkTemplateTable::Install(engine::World& world, std::shared_ptr<NetworkTemplateTable> table) {
    if (!table) throw ArgumentNullException("table");
    world.Slot<TemplateSlot>().table = std::move(table);
}

}  // namespace hs::net
