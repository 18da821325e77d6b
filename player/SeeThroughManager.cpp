/*
 * Reads and writes the follow target of the first mask only. With no helper, no masks or a null
 * first entry, writes do nothing and reads give null.
 */
#include "player/SeeThroughManager.h"

namespace hs {

SeeThroughMask* SeeThroughManager::FirstMask() const {
    SeeThroughHelper* helper = seeThroughHelper.Get();
    if (helper == nullptr || helper->maskObjects.empty()) return nullptr;
    return helper->maskObjects.front().Get();
}

void SeeThroughManager::SetFollowTarget(engine::Transform* target) {
    if (SeeThroughMask* mask = FirstMask()) mask->followTarget = target;
}

engine::Transform* SeeThroughManager::CurrentFollowTarget() const {
    SeeThroughMask* mask = FirstMask();
    return mask ? mask->followTarget.Get() : nullptr;
}

}  // namespace hs
