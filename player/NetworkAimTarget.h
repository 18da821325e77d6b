#pragma once

#include <cstdint>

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
    struct Placed {
        const engine::Transform* body = nullptr;
        std::uint64_t bodyVersion = 0;
        float pitch = 0;
        Vector3 originOffset;
        float distance = 0;
        std::uint64_t ownVersion = 0;  // this transform's, right after the write
        bool operator==(const Placed&) const = default;
    };

    void FindController();

    Placed placed_;
};

}  // namespace hs
