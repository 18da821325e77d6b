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
    // The sender's paint mode is open: it neither jumps nor clings.
    PaintMode = 11,
};

// The record each peer sends for its own player object every tick; 48
// bytes, laid out as it travels (little-endian, copied byte for byte).
struct PlayerNetworkInput {
    // Below this squared length an aim direction is no direction.
    static constexpr float MinAimDirectionSqrLength = 0.000001f;
    // At or below this length a direction is not normalised but zeroed.
    static constexpr float MinAimDirectionLength = 0.00001f;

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

    // Infinity or NaN: all exponent bits set. Read from the bits so that no
    // compiler setting can make it answer otherwise.
    static bool IsNonFinite(float value);
    static bool IsFinite(Vector2 v) { return !IsNonFinite(v.x) && !IsNonFinite(v.y); }
    static bool IsFinite(Vector3 v) { return !IsNonFinite(v.x) && !IsNonFinite(v.y) && !IsNonFinite(v.z); }

    // Zero when a component is not finite, else scaled down to length 1
    // when longer.
    static Vector2 SanitizeStick(Vector2 move);
    // Finite throughout, with a direction longer than a hair.
    static bool IsUsableAimRay(Vector3 origin, Vector3 direction);
    // The unit direction, or zero for one too short to have a direction.
    static Vector3 NormalizeAimDirection(Vector3 direction);

    // The record as the simulating side may use it, whoever sent it: the
    // stick sanitised, a non-finite angle replaced by the given fallback
    // (the simulator's last finite value), an unusable aim ray dropped and
    // a usable one normalised. Every float of the result is finite. A
    // record from paint mode loses its jump and cling buttons.
    PlayerNetworkInput SanitizedForSimulation(float fallbackYaw, float fallbackPitch) const;
    // The buttons as the simulation takes them: in paint mode there is no
    // jump or cling, whatever the record says.
    std::uint32_t SimulationButtons() const;
};
static_assert(sizeof(PlayerNetworkInput) == 48);

}  // namespace hs
