/*
 * Lets gtest print vectors and quaternions and compare them within a tolerance. Near and
 * SameRotation return an AssertionResult, so a failed check prints both values through the stream
 * operators above them.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"

namespace hs {

inline std::ostream& operator<<(std::ostream& os, Vector3 v) { return os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline std::ostream& operator<<(std::ostream& os, Vector2 v) { return os << "(" << v.x << ", " << v.y << ")"; }
inline std::ostream& operator<<(std::ostream& os, Quaternion q) {
    return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

}  // namespace hs

namespace hs::mathtest {

inline testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    // The tolerance holds for each axis, not for the distance between the points. A NaN component
    // makes its comparison false and so fails.
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual << " is not within " << tolerance << " of " << expected;
}

// Same rotation (q and -q are one rotation), within degrees. Measured in
// double from the chord, which stays accurate for tiny angles.
inline testing::AssertionResult SameRotation(Quaternion actual, Quaternion expected, float degrees = 0.01f) {
    double a[] = {actual.x, actual.y, actual.z, actual.w}, b[] = {expected.x, expected.y, expected.z, expected.w};
    double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    double sign = dot < 0 ? -1.0 : 1.0, diff = 0, sum = 0;
    for (int i = 0; i < 4; ++i) {
        diff += (a[i] - sign * b[i]) * (a[i] - sign * b[i]);
        sum += (a[i] + sign * b[i]) * (a[i] + sign * b[i]);
    }
    // For unit quaternions a rotation apart by angle t, the two lengths are 2 sin(t/4) and 2
    // cos(t/4), so atan2 gives t/4. At 180 degrees the dot product is 0, diff and sum are both 2,
    // and 4 * 45 gives 180.
    double angle = 4.0 * std::atan2(std::sqrt(diff), std::sqrt(sum)) * 180.0 / 3.14159265358979323846;
    if (angle <= degrees) return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual << " is " << angle << " degrees from " << expected;
}

}  // namespace hs::mathtest
