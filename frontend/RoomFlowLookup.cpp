/*
 * Finds the room flow through a reference the caller keeps, and wraps the locale event so that
 * listeners need not take the new locale.
 */
#include "frontend/RoomFlowLookup.h"

#include <utility>

#include "platform/locale/LocalizationSettings.h"

namespace hs {

FusionRoomFlow* RoomFlowLookup::Resolve(engine::Ref<FusionRoomFlow>& remembered) {
    if (FusionRoomFlow* current = FusionRoomFlow::Instance()) {
        remembered = current;
        return current;
    }
    // A remembered facade that has been destroyed tests false here, so the search below replaces
    // it.
    if (remembered) return remembered.Get();
    remembered = engine::World::Current().FindObjectOfType<FusionRoomFlow>(true);
    return remembered.Get();
}

engine::ListenerId RoomFlowLookup::OnLocaleChanged(engine::World& world, std::function<void()> changed) {
    return locale::LocalizationSettings::Of(world).SelectedLocaleChanged.AddListener(
        [changed = std::move(changed)](const locale::LocalePtr&) { changed(); });
}

// Takes the id that OnLocaleChanged returned, with the same World.
void RoomFlowLookup::StopLocaleChanged(engine::World& world, engine::ListenerId id) {
    locale::LocalizationSettings::Of(world).SelectedLocaleChanged.RemoveListener(id);
}

}  // namespace hs
