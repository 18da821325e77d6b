/*
 * Turns a record received from a peer into one whose numbers the simulation can use.
 * SanitizedForSimulation works on a copy and sends the stick, the angles, the aim ray and the
 * buttons through small helpers that test for NaN and infinity before doing arithmetic with a
 * value.
 */
#include "player/PlayerNetworkInput.h"

#include <cstring>

namespace hs {

bool PlayerNetworkInput::IsNonFinite(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits & 0x7f800000u) == 0x7f800000u;
}

Vector2 PlayerNetworkInput::SanitizeStick(Vector2 move) {
    if (!IsFinite(move)) return Vector2{};
    return move.sqrMagnitude() > 1.0f ? move.normalized() : move;
}

bool PlayerNetworkInput::IsUsableAimRay(Vector3 origin, Vector3 direction) {
    // The squared limit of 0.000001 is a length of 0.001, well above the 0.00001 at which
    // NormalizeAimDirection gives zero, so a direction accepted here comes out with length 1.
    return IsFinite(origin) && IsFinite(direction) && direction.sqrMagnitude() > MinAimDirectionSqrLength;
}

Vector3 PlayerNetworkInput::NormalizeAimDirection(Vector3 direction) {
    const float length = direction.magnitude();
    return length > MinAimDirectionLength ? direction / length : Vector3{};
}

PlayerNetworkInput PlayerNetworkInput::SanitizedForSimulation(float fallbackYaw, float fallbackPitch) const {
    PlayerNetworkInput out = *this;
    out.Move = SanitizeStick(Move);
    if (IsNonFinite(CameraYaw)) out.CameraYaw = fallbackYaw;
    if (IsNonFinite(CameraPitch)) out.CameraPitch = fallbackPitch;
    const bool usable = IsUsableAimRay(AimRayOrigin, AimRayDirection);
    out.HasAimRay = HasAimRay && usable;
    out.AimRayOrigin = usable ? AimRayOrigin : Vector3{};
    out.AimRayDirection = usable ? NormalizeAimDirection(AimRayDirection) : Vector3{};
    out.Buttons = SimulationButtons();
    return out;
}

std::uint32_t PlayerNetworkInput::SimulationButtons() const {
    PlayerNetworkInput out = *this;
    // The PaintMode bit itself stays set: with bits 0, 3, 8 and 11 the value 2313 becomes 2304.
    if (IsSet(PlayerInputButton::PaintMode)) {
        out.Set(PlayerInputButton::Jump, false);
        out.Set(PlayerInputButton::Attach, false);
    }
    return out.Buttons;
}

}  // namespace hs
