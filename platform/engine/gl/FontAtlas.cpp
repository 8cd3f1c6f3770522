/*
 * Bakes glyphs of one or two font faces into a single coverage texture, then turns UTF-8 text into
 * textured quads. Create packs every face at every baked size and hands out an atlas only when all
 * of them fit. LayoutText breaks the text into lines, places each baseline in the rectangle and
 * passes each line to LayoutLine, which decodes, kerns and emits the glyphs. Measuring runs
 * through LayoutLine too, so line breaks and alignment agree with what is drawn. The code point
 * list ties it together: a position in it is also the position in each baked size's glyph table.
 */
#include "platform/engine/gl/FontAtlas.h"

#include <algorithm>
#include <array>

// Private to this file, so that another user of stb in the program cannot clash with it.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#include <stb_truetype.h>

namespace engine {

namespace {

// Printable ASCII, Latin-1 and the few signs the game's texts use.
std::vector<int> Codepoints() {
  // Must stay in ascending order, because IndexOf searches it by halves, and must contain the
  // replacement sign, which IndexOf falls back to.
  std::vector<int> cps;
  for (int c = 32; c < 127; ++c) cps.push_back(c);
  for (int c = 160; c < 256; ++c) cps.push_back(c);
  for (int c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2190,
                0x2191, 0x2192, 0x2193, 0x2713, 0xFFFD})
    cps.push_back(c);
  return cps;
}

constexpr uint32_t kReplacement = 0xFFFD;

}  // namespace

// One face at one pixel size; chars runs parallel to codepoints_, so one index serves both.
struct FontAtlas::Baked {
  int pixelSize = 0;
  std::vector<stbtt_packedchar> chars;
};

struct FontAtlas::Face {
  std::vector<uint8_t> ttf;  // stb reads the font from these bytes for as long as it lives
  stbtt_fontinfo font{};
  std::vector<std::unique_ptr<Baked>> baked;
};

FontAtlas::FontAtlas() = default;
FontAtlas::~FontAtlas() = default;

std::unique_ptr<FontAtlas> FontAtlas::Create(std::vector<uint8_t> ttf, std::string* error) {
  return Create(std::move(ttf), {}, error);
}

std::unique_ptr<FontAtlas> FontAtlas::Create(std::vector<uint8_t> ttf, std::vector<uint8_t> bold,
                                             std::string* error) {
  std::unique_ptr<FontAtlas> atlas(new FontAtlas());
  const bool withBold = !bold.empty();
  for (std::vector<uint8_t>* bytes : {&ttf, &bold}) {
    if (bytes == &bold && !withBold) break;
    auto face = std::make_unique<Face>();
    face->ttf = std::move(*bytes);
    // Taken after the move, so that stb points into the bytes the face owns rather than the
    // emptied argument.
    const unsigned char* data = face->ttf.data();
    // An empty file gets -1 without calling stb, which would read from a buffer with no bytes.
    const int offset = face->ttf.empty() ? -1 : stbtt_GetFontOffsetForIndex(data, 0);
    if (offset < 0 || !stbtt_InitFont(&face->font, data, offset)) {
      *error = bytes == &bold ? "the bold weight's file is not a TrueType font"
                              : "the file is not a TrueType font";
      return nullptr;
    }
    atlas->faces_.push_back(std::move(face));
  }
  atlas->codepoints_ = Codepoints();
  std::vector<int>& cps = atlas->codepoints_;

  // Grows the atlas until every size of every face fits; the game's set needs 2048 x 1024 a
  // face.
  for (int h : {1024, 2048, 4096}) {
    const int w = 2048;
    // Each attempt starts from a blank bitmap, so glyphs of a failed smaller one leave no trace.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, pixels.data(), w, h, 0, 1, nullptr)) break;
    // Results collect here and move into the faces only once everything fits, so a failed attempt
    // leaves no half-filled sizes behind.
    std::vector<std::vector<std::unique_ptr<Baked>>> baked(atlas->faces_.size());
    bool ok = true;
    for (size_t f = 0; f < atlas->faces_.size() && ok; ++f) {
      const Face& face = *atlas->faces_[f];
      for (int size : kBakedSizes) {
        auto b = std::make_unique<Baked>();
        b->pixelSize = size;
        b->chars.resize(cps.size());
        stbtt_pack_range range{};
        // A positive size means the height from ascent to descent, the same measure
        // stbtt_ScaleForPixelHeight uses, so baked glyphs match the metrics below.
        range.font_size = static_cast<float>(size);
        range.array_of_unicode_codepoints = cps.data();
        range.num_chars = static_cast<int>(cps.size());
        range.chardata_for_range = b->chars.data();
        // Small text gains most from horizontal oversampling; large text needs the space more.
        stbtt_PackSetOversampling(&pack, size <= 20 ? 2 : 1, 1);
        if (!stbtt_PackFontRanges(&pack, face.ttf.data(), 0, &range, 1)) {
          ok = false;
          break;
        }
        baked[f].push_back(std::move(b));
      }
    }
    stbtt_PackEnd(&pack);
    if (ok) {
      atlas->pixels_ = std::move(pixels);
      atlas->width_ = w;
      atlas->height_ = h;
      for (size_t f = 0; f < baked.size(); ++f) atlas->faces_[f]->baked = std::move(baked[f]);
      return atlas;
    }
  }
  *error = "the font's glyphs do not fit a 2048 x 4096 atlas";
  return nullptr;
}

const FontAtlas::Face& FontAtlas::FaceFor(Weight weight) const {
  return weight == Weight::Bold && faces_.size() > 1 ? *faces_[1] : *faces_[0];
}

const FontAtlas::Baked& FontAtlas::BakedFor(const Face& face, float pixelSize, float* scale) {
  // The sizes were baked in ascending order, so the first one large enough is the closest. 24
  // picks 28 with scale 0.857; 100 finds none, keeps the largest, 80, and is scaled up by 1.25.
  // The small tolerance lets 20.005 still use 20.
  const Baked* pick = face.baked.back().get();
  for (const auto& b : face.baked)
    if (static_cast<float>(b->pixelSize) >= pixelSize - 0.01f) {
      pick = b.get();
      break;
    }
  *scale = pixelSize / static_cast<float>(pick->pixelSize);
  return *pick;
}

float FontAtlas::Ascent(float pixelSize, Weight weight) const {
  const stbtt_fontinfo& font = FaceFor(weight).font;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
  return static_cast<float>(ascent) * stbtt_ScaleForPixelHeight(&font, pixelSize);
}

float FontAtlas::Descent(float pixelSize, Weight weight) const {
  const stbtt_fontinfo& font = FaceFor(weight).font;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
  // The font stores descent as a negative number below the baseline; the sign is turned so callers
  // get a height.
  return -static_cast<float>(descent) * stbtt_ScaleForPixelHeight(&font, pixelSize);
}

float FontAtlas::LineHeight(float pixelSize, Weight weight) const {
  const stbtt_fontinfo& font = FaceFor(weight).font;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
  // Descent is negative in font units, so subtracting it adds its depth to the pitch.
  return static_cast<float>(ascent - descent + gap) * stbtt_ScaleForPixelHeight(&font, pixelSize);
}

uint32_t FontAtlas::DecodeUtf8(std::string_view s, size_t* i) {
  // The cast matters where char is signed: a byte such as 0xE2 would otherwise be negative. *i
  // must be below s.size() on entry.
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t b0 = byte(*i);
  int extra = 0;
  uint32_t cp = 0;
  if (b0 < 0x80) {
    ++*i;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
  } else {
    ++*i;
    return kReplacement;
  }
  // *i + extra is the index of the sequence's last byte. A three-byte lead at 0 in a two-byte
  // string gives 2 >= 2 and is refused before any read past the end.
  if (*i + static_cast<size_t>(extra) >= s.size()) {  // cut short
    ++*i;
    return kReplacement;
  }
  for (int k = 1; k <= extra; ++k) {
    const uint8_t b = byte(*i + static_cast<size_t>(k));
    // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh and a
    // valid character there survives.
    if ((b & 0xC0) != 0x80) {
      ++*i;
      return kReplacement;
    }
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC, the euro sign.
    cp = (cp << 6) | (b & 0x3F);
  }
  // The smallest value that needs each length. C0 80 decodes to 0, below 0x80, so this overlong
  // form is refused, as are surrogates and values past the Unicode range.
  static constexpr std::array<uint32_t, 4> kMin = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[static_cast<size_t>(extra)] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++*i;
    return kReplacement;
  }
  *i += static_cast<size_t>(extra) + 1;
  return cp;
}

namespace {

// The atlas index of a code point; characters the atlas lacks are drawn as the replacement sign.
int IndexOf(const std::vector<int>& cps, uint32_t cp) {
  auto it = std::lower_bound(cps.begin(), cps.end(), static_cast<int>(cp));
  if (it != cps.end() && *it == static_cast<int>(cp)) return static_cast<int>(it - cps.begin());
  it = std::lower_bound(cps.begin(), cps.end(), static_cast<int>(kReplacement));
  return static_cast<int>(it - cps.begin());
}

}  // namespace

float FontAtlas::LayoutLine(std::string_view utf8, float pixelSize, Vector2 origin,
                            std::vector<Quad>* out, Weight weight) const {
  if (pixelSize <= 0) return 0;
  const Face& face = FaceFor(weight);
  float scale = 1;
  const Baked& b = BakedFor(face, pixelSize, &scale);
  // Two scales are in play: kerning comes in font units and is scaled to the requested size, while
  // the packed metrics are pixels at the baked size.
  const float kernScale = stbtt_ScaleForPixelHeight(&face.font, pixelSize);
  float x = 0;
  uint32_t prev = 0;
  for (size_t i = 0; i < utf8.size();) {
    const uint32_t cp = DecodeUtf8(utf8, &i);
    if (cp == '\n' || cp == '\r') continue;
    // Zero stands for no previous character, so the first glyph of a line is not kerned.
    if (prev != 0)
      x += kernScale * static_cast<float>(stbtt_GetCodepointKernAdvance(
                           &face.font, static_cast<int>(prev), static_cast<int>(cp)));
    prev = cp;
    const stbtt_packedchar& pc = b.chars[static_cast<size_t>(IndexOf(codepoints_, cp))];
    // Without an output list the loop only measures; a glyph with no width in the atlas still
    // advances x.
    if (out && pc.x1 > pc.x0) {
      Quad q;
      // The packer works with y growing downwards from the baseline.
      q.min = {origin.x + x + pc.xoff * scale, origin.y - pc.yoff2 * scale};
      // The screen's y grows upwards, so the offsets are subtracted and swap roles: with the
      // baseline at 100, yoff -10 and yoff2 2 give a quad from 98 to 110.
      q.max = {origin.x + x + pc.xoff2 * scale, origin.y - pc.yoff * scale};
      const float iw = 1.0f / static_cast<float>(width_), ih = 1.0f / static_cast<float>(height_);
      // The quad's lower edge takes y1, the glyph's last row, because atlas rows run downwards.
      q.uvMin = {static_cast<float>(pc.x0) * iw, static_cast<float>(pc.y1) * ih};
      q.uvMax = {static_cast<float>(pc.x1) * iw, static_cast<float>(pc.y0) * ih};
      out->push_back(q);
    }
    x += pc.xadvance * scale;
  }
  return x;
}

float FontAtlas::MeasureLine(std::string_view utf8, float pixelSize, Weight weight) const {
  return LayoutLine(utf8, pixelSize, {}, nullptr, weight);
}

std::vector<std::string> FontAtlas::BreakLines(std::string_view utf8, float pixelSize, float width,
                                               bool wrap, Weight weight) const {
  std::vector<std::string> lines;
  size_t start = 0;
  // Using <= makes a trailing line break yield a final empty line, and empty text one empty line.
  while (start <= utf8.size()) {
    size_t end = utf8.find('\n', start);
    if (end == std::string_view::npos) end = utf8.size();
    std::string_view para = utf8.substr(start, end - start);
    if (!wrap) {
      lines.emplace_back(para);
    } else {
      // Greedy: as many words as fit; a word longer than the width gets a line of its own.
      std::string line;
      size_t p = 0;
      while (p <= para.size()) {
        size_t sp = para.find(' ', p);
        if (sp == std::string_view::npos) sp = para.size();
        std::string_view word = para.substr(p, sp - p);
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        // The joined candidate is measured whole, so the space and the kerning across it count.
        // The test for an empty line keeps an overlong word from pushing a blank line first.
        if (!line.empty() && MeasureLine(candidate, pixelSize, weight) > width) {
          lines.push_back(line);
          line = std::string(word);
        } else {
          line = std::move(candidate);
        }
        p = sp + 1;
      }
      lines.push_back(line);
    }
    start = end + 1;
  }
  return lines;
}

void FontAtlas::LayoutText(std::string_view utf8, float pixelSize, const Rect& rect, HAlign h,
                           VAlign v, bool wrap, std::vector<Quad>* out, Weight weight) const {
  if (pixelSize <= 0 || utf8.empty()) return;
  // There is at least one line for any input, so lines.size() - 1 below cannot wrap around.
  const std::vector<std::string> lines = BreakLines(utf8, pixelSize, rect.width, wrap, weight);
  const float lineHeight = LineHeight(pixelSize, weight);
  const float ascent = Ascent(pixelSize, weight), descent = Descent(pixelSize, weight);
  // The block's height counts the full line pitch between lines and the glyph extent of the last.
  const float blockHeight = lineHeight * static_cast<float>(lines.size() - 1) + ascent + descent;
  // Top is the upper edge of the block, with y growing upwards. A block of 60 centred in a
  // rectangle from 0 to 100 has its top at 80 and its bottom at 20.
  float top = rect.yMax();
  if (v == VAlign::Middle) top = rect.y + (rect.height + blockHeight) / 2;
  if (v == VAlign::Bottom) top = rect.y + blockHeight;
  float baseline = top - ascent;
  for (const std::string& line : lines) {
    float x = rect.x;
    if (h != HAlign::Left) {
      const float w = MeasureLine(line, pixelSize, weight);
      x = h == HAlign::Center ? rect.x + (rect.width - w) / 2 : rect.xMax() - w;
    }
    LayoutLine(line, pixelSize, {x, baseline}, out, weight);
    baseline -= lineHeight;
  }
}

}  // namespace engine
