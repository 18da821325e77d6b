/*
 * Checks the input record of a player down to its bytes, then how pressed buttons and received
 * values are read from it. The layout test copies the record into raw memory, so moving a field or
 * changing its size shows up at once. The cleaning test sends raw records through
 * SanitizedForSimulation together with fallback angles and compares the result field by field. The
 * pitch rule is tested apart, through a static function that needs no controller.
 */
#include "player/PlayerNetworkInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "player/ThirdPersonController.h"

namespace hs {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(PlayerNetworkInputTest, TheRecordIs48LittleEndianBytesInItsFieldOrder) {
    EXPECT_EQ(offsetof(PlayerNetworkInput, Move), 0u);
    EXPECT_EQ(offsetof(PlayerNetworkInput, CameraYaw), 8u);
    EXPECT_EQ(offsetof(PlayerNetworkInput, CameraPitch), 12u);
    EXPECT_EQ(offsetof(PlayerNetworkInput, HasAimRay), 16u);
    EXPECT_EQ(offsetof(PlayerNetworkInput, AimRayOrigin), 20u);
    EXPECT_EQ(offsetof(PlayerNetworkInput, AimRayDirection), 32u);
    EXPECT_EQ(offsetof(PlayerNetworkInput, Buttons), 44u);

    // A few fields with known bit patterns are enough to prove the byte order: a float at offset
    // 0, a flag at 16 and a button at 44.
    PlayerNetworkInput record;
    record.Move = Vector2{1.0f, 0};
    record.Set(PlayerInputButton::Shoot, true);
    record.HasAimRay = true;
    unsigned char bytes[sizeof record];
    std::memcpy(bytes, &record, sizeof record);
    const unsigned char one[4] = {0x00, 0x00, 0x80, 0x3F};  // 1.0f
    EXPECT_EQ(std::memcmp(bytes, one, 4), 0);
    EXPECT_EQ(bytes[16], 1);
    EXPECT_EQ(bytes[44], 0);
    // Bit 8 of a little-endian integer lands in its second byte, so byte 44 stays 0 and byte 45
    // becomes 1.
    EXPECT_EQ(bytes[45], 1);  // bit 8
}

TEST(PlayerNetworkInputTest, PressesAreEdgesAgainstThePreviousButtons) {
    PlayerNetworkInput record;
    record.Set(PlayerInputButton::Jump, true);
    EXPECT_TRUE(record.WasPressed(PlayerInputButton::Jump, 0));
    // Jump is bit 0. With that bit already set in the previous buttons the key is being held,
    // which does not count as a press.
    EXPECT_FALSE(record.WasPressed(PlayerInputButton::Jump, 1u << 0));
    EXPECT_FALSE(record.WasPressed(PlayerInputButton::Shoot, 0));
}

// What the host makes of a received record: only finite floats, the
// previous finite angles in place of bad ones.
TEST(PlayerNetworkInputTest, TheSimulatingSideSanitisesWhateverArrives) {
    struct Case {
        const char* name;
        Vector2 move;
        float yaw, pitch;
        bool hasAim;
        Vector3 origin, direction;
        Vector2 move_;
        float yaw_, pitch_;
        bool hasAim_;
        Vector3 origin_, direction_;
    };
    // The stick {3, 4} has length 5 and is scaled to {0.6, 0.8}, while {0.3, 0.4} is shorter than
    // 1 and stays as it is. One bad aim vector drops the whole ray: flag, origin and direction.
    const Case cases[] = {
        {"clean", {0.3f, 0.4f}, 10, 20, true, {1, 2, 3}, {0, 0, 2}, {0.3f, 0.4f}, 10, 20, true, {1, 2, 3}, {0, 0, 1}},
        {"long stick", {3, 4}, 0, 0, false, {}, {}, {0.6f, 0.8f}, 0, 0, false, {}, {}},
        {"NaN stick", {kNaN, 0}, 0, 0, false, {}, {}, {}, 0, 0, false, {}, {}},
        {"infinite stick", {kInf, 1}, 0, 0, false, {}, {}, {}, 0, 0, false, {}, {}},
        {"NaN yaw", {}, kNaN, 5, false, {}, {}, {}, 77, 5, false, {}, {}},
        {"infinite pitch", {}, 5, -kInf, false, {}, {}, {}, 5, 33, false, {}, {}},
        {"NaN aim origin", {}, 0, 0, true, {kNaN, 0, 0}, {0, 0, 1}, {}, 0, 0, false, {}, {}},
        {"infinite aim direction", {}, 0, 0, true, {0, 1, 0}, {kInf, 0, 0}, {}, 0, 0, false, {}, {}},
        {"aim direction too short", {}, 0, 0, true, {0, 1, 0}, {0.0001f, 0, 0}, {}, 0, 0, false, {}, {}},
        {"a usable ray not meant", {}, 0, 0, false, {0, 1, 0}, {0, 3, 0}, {}, 0, 0, false, {0, 1, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        PlayerNetworkInput in;
        in.Move = c.move;
        in.CameraYaw = c.yaw;
        in.CameraPitch = c.pitch;
        in.HasAimRay = c.hasAim;
        in.AimRayOrigin = c.origin;
        in.AimRayDirection = c.direction;
        in.Buttons = 0x5A5;
        // The fallbacks 77 and 33 differ from each other and from the inputs, so a swapped yaw and
        // pitch would be noticed.
        const PlayerNetworkInput out = in.SanitizedForSimulation(77, 33);
        EXPECT_LT((out.Move - c.move_).magnitude(), 1e-5f) << c.name;
        EXPECT_EQ(out.CameraYaw, c.yaw_) << c.name;
        EXPECT_EQ(out.CameraPitch, c.pitch_) << c.name;
        EXPECT_EQ(bool(out.HasAimRay), c.hasAim_) << c.name;
        EXPECT_LT((out.AimRayOrigin - c.origin_).magnitude(), 1e-5f) << c.name;
        EXPECT_LT((out.AimRayDirection - c.direction_).magnitude(), 1e-5f) << c.name;
        EXPECT_EQ(out.Buttons, 0x5A5u) << c.name;
    }
}

TEST(PlayerNetworkInputTest, APitchIsWrappedThenClampedToNinetyLessOne) {
    struct Case {
        float in, out;
    };
    // Wrapping comes before clamping: 270 becomes -90 and then -89, and 540 becomes 180 and then
    // 89. Clamping first would turn 270 into 89.
    const Case cases[] = {{270, -89}, {45, 45}, {540, 89}, {-90, -89}, {-30, -30}, {180, 89}, {360, 0}, {1e30f, 0}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ThirdPersonController::NormalizePitch(c.in), c.out) << c.in;
    for (float huge : {3e38f, -3e38f, 1e20f}) EXPECT_TRUE(std::isfinite(ThirdPersonController::NormalizePitch(huge)));
}

}  // namespace
}  // namespace hs
