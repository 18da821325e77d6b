/*
 * Finds, creates and caches the local input manager. Ensuring looks for an existing one first and
 * adds one to the owner's object only if none turns up; per-tick submission reads the cache alone,
 * so it writes nothing until an ensure has succeeded.
 */
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "rooms/FusionPlayerRegistry.h"

namespace hs {

ILocalInputManager* FusionPlayerRegistry::CachedInputManager() const {
    return dynamic_cast<ILocalInputManager*>(inputManager.Get());
}

ILocalInputManager* FusionPlayerRegistry::FindInputManager() const {
    return inputManagerSource ? inputManagerSource->Find() : nullptr;
}

ILocalInputManager* FusionPlayerRegistry::EnsureInputManager() {
    ILocalInputManager* found = FindInputManager();
    if (found == nullptr && inputManagerSource != nullptr && owner)
        found = inputManagerSource->AddTo(*owner->gameObject());
    if (found == nullptr) return nullptr;
    // Applied on each call, so a mode changed through SetInputMode reaches an existing manager at
    // the next ensure.
    found->SetMode(inputMode);
    // Held as a component reference; CachedInputManager casts it back to the interface on each
    // use.
    inputManager = engine::Ref<engine::Component>(dynamic_cast<engine::Component*>(found));
    return found;
}

void FusionPlayerRegistry::SetNetworkInputSuspended(bool suspended) {
    if (ILocalInputManager* input = EnsureInputManager()) input->SetNetworkInputSuspended(suspended);
}

bool FusionPlayerRegistry::IsNetworkInputSuspended() const {
    ILocalInputManager* input = FindInputManager();
    return input != nullptr && input->IsNetworkInputSuspended();
}

void FusionPlayerRegistry::SubmitInput(net::NetworkRunner* /*runner*/, net::NetworkInput& input) {
    ILocalInputManager* manager = CachedInputManager();
    if (manager == nullptr) return;
    manager->WriteNetworkInput(input);
    manager->OnNetworkInputSubmitted();
}

}  // namespace hs
