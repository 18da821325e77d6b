#pragma once

namespace hs::render {

enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };
enum class FilterMode { Point = 0, Bilinear = 1 };

// A normalised coordinate brought into 0..1 by the mode: repeat keeps the
// fraction, clamp clamps, mirror reflects at every whole number, mirror-once
// reflects about 0 once and then clamps. A non-finite coordinate gives 0.
float WrapCoordinate(TextureWrapMode mode, float t);

// A texel index brought into 0..size-1 the same way (size at least 1).
int WrapTexel(TextureWrapMode mode, int index, int size);

}  // namespace hs::render
