/*
 * Finds the active event system and answers whether a pointer is over the interface, from the
 * object that pointer hovers.
 */
#include "platform/ui/EventSystem.h"

#include "platform/engine/World.h"
#include "platform/ui/PointerEvents.h"

namespace hs::ui {

EventSystem* EventSystem::current() {
    for (EventSystem* system : engine::World::Current().FindObjectsOfType<EventSystem>())
        if (system->isActiveAndEnabled()) return system;
    return nullptr;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    engine::GameObject* over = VirtualPointer::HoveredBy(pointerId);
    // Hovering nothing, or an object that is no pointer target, gives false.
    return over && PointerEvents::IsPointerTarget(*over);
}

}  // namespace hs::ui
