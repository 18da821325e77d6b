#pragma once

#include "platform/engine/Behaviour.h"

namespace hs {

// Marks the paint-mode camera's object; it has no behaviour of its own.
class PaintModeCameraHandler final : public engine::Behaviour {};

}  // namespace hs
