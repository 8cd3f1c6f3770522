/*
 * Converts between float colours and four-byte ones, clamping and rounding on the way in.
 */
#pragma once
// Four bytes of RGBA: the vertex and texel colour, compact for upload.

#include <cstdint>

#include "platform/engine/core/Color.h"

namespace engine {

struct Color32 {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  constexpr Color32() = default;
  constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255)
      : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr uint8_t ToByte(float v) {
    // Clamping comes before the cast, so the result stays within 0 to 255. Adding 0.5 rounds to
    // nearest: 0.5 becomes 128, which ToColor returns as about 0.502.
    return static_cast<uint8_t>((v <= 0 ? 0.0f : v >= 1 ? 1.0f : v) * 255.0f + 0.5f);
  }
  static constexpr Color32 From(Color c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
  }
  constexpr Color ToColor() const {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
            static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f};
  }
  constexpr bool operator==(const Color32&) const = default;
};

}  // namespace engine
