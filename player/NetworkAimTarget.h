#pragma once

#include <array>
#include <cstdint>

#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace hs {

class ThirdPersonController;

// Keeps the point the aim constraints look at ahead of the character, along
// its aim pitch, on every peer.
class NetworkAimTarget final : public engine::Behaviour {
public:
    // The first controller among the parents when not set.
    engine::Ref<ThirdPersonController> controller;
    Vector3 originOffset{0, 0.9f, 0};
    float distance = 10;

    void Place();

protected:
    void Awake() override { FindController(); }
    void OnEnable() override { FindController(); }
    void Update() override { Place(); }
    void LateUpdate() override { Place(); }

private:
    // The parent's place relative to the body can only be trusted over a
    // short chain of parents.
    static constexpr int kMaxLinks = 2;

    struct LocalPose {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };

    // What the last write depended on.
    struct Placed {
        const engine::Transform* body = nullptr;
        float pitch = 0;
        Vector3 originOffset;
        float distance = 0;
        // This transform's local pose after the write.
        Vector3 localPosition;
        Quaternion localRotation;
        // When the parent is the body or below it: the local poses from the
        // parent up to the body and the body's world scale. Otherwise -1,
        // and the versions of the body and of this transform.
        int links = -1;
        std::array<LocalPose, kMaxLinks> link{};
        Vector3 bodyScale;
        std::uint64_t bodyVersion = 0;
        std::uint64_t ownVersion = 0;
    };

    void FindController();
    static bool SameLink(const engine::Transform& t, const LocalPose& pose);
    bool StillPlaced(const ThirdPersonController& c, const engine::Transform& body) const;
    // What the pose now depends on; taken right after a write.
    Placed Describe(const ThirdPersonController& c, const engine::Transform& body) const;

    Placed placed_;
};

}  // namespace hs
