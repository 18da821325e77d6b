#pragma once

#include "platform/render/Renderer.h"

namespace hs::render {

// Draws its object's MeshFilter mesh.
class MeshRenderer final : public Renderer {};

}  // namespace hs::render
