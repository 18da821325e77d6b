/*
 * Brings an axis value into its range by wrapping or clamping, whichever way round the range's
 * ends are given; a NaN or infinite value yields Center as it stands.
 */
#include "platform/camera/InputAxis.h"

#include <algorithm>
#include <cmath>

namespace hs::camera {

float InputAxis::ClampValue(float value) const {
    const float low = std::min(Range.x, Range.y);
    const float high = std::max(Range.x, Range.y);
    if (!std::isfinite(value)) return Center;
    if (!Wrap || high - low <= 0) return std::clamp(value, low, high);
    const float span = high - low;
    float wrapped = std::fmod(value - low, span);
    // fmod keeps the sign of its dividend: -190 in -180..180 leaves -10, which becomes 350 and
    // ends as 170.
    if (wrapped < 0) wrapped += span;
    return low + wrapped;
}

}  // namespace hs::camera
