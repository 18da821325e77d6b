/*
 * Stores a constraint's weight, testing for NaN first because std::clamp cannot bound it.
 */
#include "platform/media/RigConstraint.h"

#include <algorithm>
#include <cmath>

namespace hs::media {

void RigConstraint::SetWeight(float weight) {
    if (!std::isnan(weight)) weight_ = std::clamp(weight, 0.0f, 1.0f);
}

}  // namespace hs::media
