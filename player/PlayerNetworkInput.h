#pragma once

#include <cstdint>

#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"
#include "platform/net/NetworkTypes.h"

namespace hs {

// Bit numbers of PlayerNetworkInput::Buttons.
enum class PlayerInputButton : std::int32_t {
    Jump = 0,
    Sprint = 1,
    Crouch = 2,
    Attach = 3,
    ClimbUp = 4,
    ClimbDown = 5,
    Detach = 6,
    ToggleRole = 7,
    Shoot = 8,
    RotateLeft = 9,
    RotateRight = 10,
};

// The record each peer sends for its own player object every tick; 48
// bytes, laid out as it travels.
struct PlayerNetworkInput {
    Vector2 Move;
    float CameraYaw = 0;
    float CameraPitch = 0;
    net::NetworkBool HasAimRay;
    Vector3 AimRayOrigin;
    Vector3 AimRayDirection;
    std::uint32_t Buttons = 0;

    bool IsSet(PlayerInputButton button) const { return (Buttons >> static_cast<int>(button)) & 1u; }
    // Set now and clear in the buttons of the tick before.
    bool WasPressed(PlayerInputButton button, std::uint32_t previousButtons) const {
        return IsSet(button) && !((previousButtons >> static_cast<int>(button)) & 1u);
    }
    void Set(PlayerInputButton button, bool on) {
        const std::uint32_t bit = 1u << static_cast<int>(button);
        Buttons = on ? (Buttons | bit) : (Buttons & ~bit);
    }
};
static_assert(sizeof(PlayerNetworkInput) == 48);

}  // namespace hs
