#include "player/NetworkAimTarget.h"

#include <cstring>

#include "player/ThirdPersonController.h"

namespace hs {

namespace {
// Bit for bit: a pitch or pose that only rounds the same is still a change.
template <typename T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

void NetworkAimTarget::FindController() {
    if (!controller) controller = GetComponentInParent<ThirdPersonController>(true);
}

bool NetworkAimTarget::Placed::Same(const Placed& o) const {
    if (body != o.body || !SameBits(pitch, o.pitch) || !SameBits(originOffset, o.originOffset) ||
        !SameBits(distance, o.distance) || !SameBits(localPosition, o.localPosition) ||
        !SameBits(localRotation, o.localRotation) || links != o.links)
        return false;
    if (links < 0) return bodyVersion == o.bodyVersion && ownVersion == o.ownVersion;
    for (int i = 0; i < links; ++i) {
        const LocalPose &a = link[static_cast<std::size_t>(i)], &b = o.link[static_cast<std::size_t>(i)];
        if (!SameBits(a.position, b.position) || !SameBits(a.rotation, b.rotation) || !SameBits(a.scale, b.scale))
            return false;
    }
    return SameBits(bodyScale, o.bodyScale);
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
    Placed now = Describe(*c, *body);
    if (now.Same(placed_)) return;
    const Quaternion facing = body->rotation();
    const Vector3 origin = body->position() + facing * originOffset;
    // A positive pitch looks down.
    const Vector3 aim = Quaternion::AngleAxis(c->AimPitch, body->right()) * body->forward();
    transform()->SetPositionAndRotation(origin + aim * distance, Quaternion::LookRotation(aim, body->up()));
    now.localPosition = transform()->localPosition();
    now.localRotation = transform()->localRotation();
    now.ownVersion = transform()->poseVersion();
    placed_ = now;
}

}  // namespace hs
