#include "player/NetworkAimTarget.h"

#include "platform/core/SameBits.h"
#include "player/ThirdPersonController.h"

namespace hs {

void NetworkAimTarget::FindController() {
    if (!controller) controller = GetComponentInParent<ThirdPersonController>(true);
}

bool NetworkAimTarget::SameLink(const engine::Transform& t, const LocalPose& pose) {
    return SameBits(t.localPosition(), pose.position) && SameBits(t.localRotation(), pose.rotation) &&
           SameBits(t.localScale(), pose.scale);
}

// Compared in place: it runs twice a frame on every copy of every player.
bool NetworkAimTarget::StillPlaced(const ThirdPersonController& c, const engine::Transform& body) const {
    const Placed& p = placed_;
    const engine::Transform* own = transform();
    if (p.body != &body || !SameBits(p.pitch, c.AimPitch) || !SameBits(p.originOffset, originOffset) ||
        !SameBits(p.distance, distance) || !SameBits(p.localPosition, own->localPosition()) ||
        !SameBits(p.localRotation, own->localRotation()))
        return false;
    if (p.links < 0) return p.bodyVersion == body.poseVersion() && p.ownVersion == own->poseVersion();
    const engine::Transform* t = own->parent();
    for (int i = 0; i < p.links; ++i, t = t->parent())
        if (!t || !SameLink(*t, p.link[static_cast<std::size_t>(i)])) return false;
    return t == &body && SameBits(p.bodyScale, body.lossyScale());
}

NetworkAimTarget::Placed NetworkAimTarget::Describe(const ThirdPersonController& c,
                                                    const engine::Transform& body) const {
    const engine::Transform* own = transform();
    Placed now;
    now.body = &body;
    now.pitch = c.AimPitch;
    now.originOffset = originOffset;
    now.distance = distance;
    now.localPosition = own->localPosition();
    now.localRotation = own->localRotation();
    int links = 0;
    for (const engine::Transform* t = own->parent(); t; t = t->parent()) {
        if (t == &body) {
            now.links = links;
            now.bodyScale = body.lossyScale();
            return now;
        }
        if (links == kMaxLinks) break;
        now.link[static_cast<std::size_t>(links++)] = {t->localPosition(), t->localRotation(), t->localScale()};
    }
    now.bodyVersion = body.poseVersion();
    now.ownVersion = own->poseVersion();
    return now;
}

// Placed in Update and again in LateUpdate. The pose is a rigid function of
// the body's, so while this transform hangs below the body by the same local
// poses it rides along with the body without a write; otherwise it is
// written whenever the body or this transform moved. Either way a changed
// pitch, setting or local pose places it again.
void NetworkAimTarget::Place() {
    const ThirdPersonController* c = controller.Get();
    if (!c) return;
    const engine::Transform* body = c->MovementTransform();
    if (StillPlaced(*c, *body)) return;
    const Quaternion facing = body->rotation();
    const Vector3 origin = body->position() + facing * originOffset;
    // A positive pitch looks down.
    const Vector3 aim = Quaternion::AngleAxis(c->AimPitch, body->right()) * body->forward();
    transform()->SetPositionAndRotation(origin + aim * distance, Quaternion::LookRotation(aim, body->up()));
    placed_ = Describe(*c, *body);
}

}  // namespace hs
