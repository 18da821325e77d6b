/*
 * Looks up the painting root in the current World on each call instead of caching it, and creates
 * one only when none is found.
 */
#include "platform/paint/PaintManager.h"

#include "platform/engine/World.h"

namespace hs::paint {

PaintManager* PaintManager::Instance() { return engine::World::Current().FindObjectOfType<PaintManager>(true); }

PaintManager& PaintManager::GetOrCreateInstance() {
    if (PaintManager* existing = Instance()) return *existing;
    return *engine::World::Current().CreateGameObject("PaintManager")->AddComponent<PaintManager>();
}

}  // namespace hs::paint
