#pragma once
// The UI's glyphs: one TrueType font, and optionally its bold weight, baked by stb_truetype into a
// single-channel atlas at a few pixel sizes, so that all the text of a frame comes from one
// texture whatever its weight. Text of another size is drawn from the nearest baked size at or
// above it, scaled down, which keeps small labels sharp. An atlas without a bold face lays bold
// text out in the regular one.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/Math.h"
#include "platform/engine/core/Rect.h"

namespace engine {

class FontAtlas {
 public:
  static constexpr int kBakedSizes[] = {14, 20, 28, 40, 56, 80};

  // One glyph placed on the screen (pixels, origin bottom-left) and where it is in the atlas
  // (texel fractions, v = 0 at the atlas's first row).
  struct Quad {
    Vector2 min, max;
    Vector2 uvMin, uvMax;
  };
  enum class HAlign { Left, Center, Right };
  enum class VAlign { Top, Middle, Bottom };
  enum class Weight { Regular, Bold };

  // Null and *error set when the bytes are not a font or the glyphs do not fit. `bold` may be
  // empty (no bold face); when given, it must be a font too.
  static std::unique_ptr<FontAtlas> Create(std::vector<uint8_t> ttf, std::string* error);
  static std::unique_ptr<FontAtlas> Create(std::vector<uint8_t> ttf, std::vector<uint8_t> bold,
                                           std::string* error);
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // width * height coverage bytes, row by row from the first row.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  bool hasBold() const { return faces_.size() > 1; }

  // Baseline to baseline, and the heights above and below the baseline, at a pixel size.
  float LineHeight(float pixelSize, Weight weight = Weight::Regular) const;
  float Ascent(float pixelSize, Weight weight = Weight::Regular) const;
  float Descent(float pixelSize, Weight weight = Weight::Regular) const;
  // The advance of one line of UTF-8 text (line breaks are not special here).
  float MeasureLine(std::string_view utf8, float pixelSize, Weight weight = Weight::Regular) const;
  // Appends the quads of one line whose baseline starts at origin; returns the advance.
  float LayoutLine(std::string_view utf8, float pixelSize, Vector2 origin, std::vector<Quad>* out,
                   Weight weight = Weight::Regular) const;
  // Lays text out inside a rectangle: '\n' breaks lines, wrap breaks at spaces to fit the width.
  // Lines that do not fit the height are still laid out; the caller clips when it needs to.
  void LayoutText(std::string_view utf8, float pixelSize, const Rect& rect, HAlign h, VAlign v,
                  bool wrap, std::vector<Quad>* out, Weight weight = Weight::Regular) const;
  // The lines LayoutText would make.
  std::vector<std::string> BreakLines(std::string_view utf8, float pixelSize, float width,
                                      bool wrap, Weight weight = Weight::Regular) const;

  // Decodes one code point and advances *i; a malformed sequence gives U+FFFD and skips a byte.
  static uint32_t DecodeUtf8(std::string_view s, size_t* i);

 private:
  struct Baked;
  struct Face;
  FontAtlas();
  // The bold face when asked for and there is one, else the regular one.
  const Face& FaceFor(Weight weight) const;
  static const Baked& BakedFor(const Face& face, float pixelSize, float* scale);

  std::vector<uint8_t> pixels_;
  int width_ = 0, height_ = 0;
  std::vector<int> codepoints_;               // sorted; index into each Baked's chars
  std::vector<std::unique_ptr<Face>> faces_;  // regular, then bold when there is one
};

}  // namespace engine
