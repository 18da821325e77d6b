#pragma once

namespace hs::render {

// RGBA32 keeps 8 bits a channel; the float formats keep a 32-bit float a
// channel (RFloat uses only red, the others read back as 0, 0, 1).
enum class TextureFormat { RGBA32 = 0, RGBAFloat = 1, RFloat = 2 };

constexpr bool IsFloatFormat(TextureFormat f) { return f != TextureFormat::RGBA32; }

}  // namespace hs::render
