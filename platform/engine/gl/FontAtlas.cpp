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

struct FontAtlas::Info {
  stbtt_fontinfo font{};
  std::vector<int> codepoints;  // sorted; index into each Baked's chars
};

struct FontAtlas::Baked {
  int pixelSize = 0;
  float scale = 0;  // font units to pixels
  std::vector<stbtt_packedchar> chars;
};

FontAtlas::FontAtlas() = default;
FontAtlas::~FontAtlas() = default;

std::unique_ptr<FontAtlas> FontAtlas::Create(std::vector<uint8_t> ttf, std::string* error) {
  std::unique_ptr<FontAtlas> atlas(new FontAtlas());
  atlas->ttf_ = std::move(ttf);
  atlas->info_ = std::make_unique<Info>();
  const unsigned char* data = atlas->ttf_.data();
  const int offset = atlas->ttf_.empty() ? -1 : stbtt_GetFontOffsetForIndex(data, 0);
  if (offset < 0 || !stbtt_InitFont(&atlas->info_->font, data, offset)) {
    *error = "the file is not a TrueType font";
    return nullptr;
  }
  atlas->info_->codepoints = Codepoints();
  std::vector<int>& cps = atlas->info_->codepoints;

  // Grows the atlas until every size fits; the game's set needs 2048 x 1024.
  for (int h : {1024, 2048, 4096}) {
    const int w = 2048;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, pixels.data(), w, h, 0, 1, nullptr)) break;
    std::vector<std::unique_ptr<Baked>> baked;
    bool ok = true;
    for (int size : kBakedSizes) {
      auto b = std::make_unique<Baked>();
      b->pixelSize = size;
      b->scale = stbtt_ScaleForPixelHeight(&atlas->info_->font, static_cast<float>(size));
      b->chars.resize(cps.size());
      stbtt_pack_range range{};
      range.font_size = static_cast<float>(size);
      range.array_of_unicode_codepoints = cps.data();
      range.num_chars = static_cast<int>(cps.size());
      range.chardata_for_range = b->chars.data();
      // Small text gains most from horizontal oversampling; large text needs the space more.
      stbtt_PackSetOversampling(&pack, size <= 20 ? 2 : 1, 1);
      if (!stbtt_PackFontRanges(&pack, data, 0, &range, 1)) {
        ok = false;
        break;
      }
      baked.push_back(std::move(b));
    }
    stbtt_PackEnd(&pack);
    if (ok) {
      atlas->pixels_ = std::move(pixels);
      atlas->width_ = w;
      atlas->height_ = h;
      atlas->baked_ = std::move(baked);
      return atlas;
    }
  }
  *error = "the font's glyphs do not fit a 2048 x 4096 atlas";
  return nullptr;
}

const FontAtlas::Baked& FontAtlas::BakedFor(float pixelSize, float* scale) const {
  const Baked* pick = baked_.back().get();
  for (const auto& b : baked_)
    if (static_cast<float>(b->pixelSize) >= pixelSize - 0.01f) {
      pick = b.get();
      break;
    }
  *scale = pixelSize / static_cast<float>(pick->pixelSize);
  return *pick;
}

float FontAtlas::Ascent(float pixelSize) const {
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info_->font, &ascent, &descent, &gap);
  return static_cast<float>(ascent) * stbtt_ScaleForPixelHeight(&info_->font, pixelSize);
}

float FontAtlas::Descent(float pixelSize) const {
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info_->font, &ascent, &descent, &gap);
  return -static_cast<float>(descent) * stbtt_ScaleForPixelHeight(&info_->font, pixelSize);
}

float FontAtlas::LineHeight(float pixelSize) const {
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info_->font, &ascent, &descent, &gap);
  return static_cast<float>(ascent - descent + gap) *
         stbtt_ScaleForPixelHeight(&info_->font, pixelSize);
}

uint32_t FontAtlas::DecodeUtf8(std::string_view s, size_t* i) {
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
  if (*i + static_cast<size_t>(extra) >= s.size()) {  // cut short
    ++*i;
    return kReplacement;
  }
  for (int k = 1; k <= extra; ++k) {
    const uint8_t b = byte(*i + static_cast<size_t>(k));
    if ((b & 0xC0) != 0x80) {
      ++*i;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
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
                            std::vector<Quad>* out) const {
  if (pixelSize <= 0) return 0;
  float scale = 1;
  const Baked& b = BakedFor(pixelSize, &scale);
  const float kernScale = stbtt_ScaleForPixelHeight(&info_->font, pixelSize);
  float x = 0;
  uint32_t prev = 0;
  for (size_t i = 0; i < utf8.size();) {
    const uint32_t cp = DecodeUtf8(utf8, &i);
    if (cp == '\n' || cp == '\r') continue;
    if (prev != 0)
      x += kernScale * static_cast<float>(stbtt_GetCodepointKernAdvance(
                           &info_->font, static_cast<int>(prev), static_cast<int>(cp)));
    prev = cp;
    const stbtt_packedchar& pc = b.chars[static_cast<size_t>(IndexOf(info_->codepoints, cp))];
    if (out && pc.x1 > pc.x0) {
      Quad q;
      // The packer works with y growing downwards from the baseline.
      q.min = {origin.x + x + pc.xoff * scale, origin.y - pc.yoff2 * scale};
      q.max = {origin.x + x + pc.xoff2 * scale, origin.y - pc.yoff * scale};
      const float iw = 1.0f / static_cast<float>(width_), ih = 1.0f / static_cast<float>(height_);
      q.uvMin = {static_cast<float>(pc.x0) * iw, static_cast<float>(pc.y1) * ih};
      q.uvMax = {static_cast<float>(pc.x1) * iw, static_cast<float>(pc.y0) * ih};
      out->push_back(q);
    }
    x += pc.xadvance * scale;
  }
  return x;
}

float FontAtlas::MeasureLine(std::string_view utf8, float pixelSize) const {
  return LayoutLine(utf8, pixelSize, {}, nullptr);
}

std::vector<std::string> FontAtlas::BreakLines(std::string_view utf8, float pixelSize, float width,
                                               bool wrap) const {
  std::vector<std::string> lines;
  size_t start = 0;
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
        if (!line.empty() && MeasureLine(candidate, pixelSize) > width) {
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
                           VAlign v, bool wrap, std::vector<Quad>* out) const {
  if (pixelSize <= 0 || utf8.empty()) return;
  const std::vector<std::string> lines = BreakLines(utf8, pixelSize, rect.width, wrap);
  const float lineHeight = LineHeight(pixelSize);
  const float ascent = Ascent(pixelSize), descent = Descent(pixelSize);
  // The block's height counts the full line pitch between lines and the glyph extent of the last.
  const float blockHeight = lineHeight * static_cast<float>(lines.size() - 1) + ascent + descent;
  float top = rect.yMax();
  if (v == VAlign::Middle) top = rect.y + (rect.height + blockHeight) / 2;
  if (v == VAlign::Bottom) top = rect.y + blockHeight;
  float baseline = top - ascent;
  for (const std::string& line : lines) {
    float x = rect.x;
    if (h != HAlign::Left) {
      const float w = MeasureLine(line, pixelSize);
      x = h == HAlign::Center ? rect.x + (rect.width - w) / 2 : rect.xMax() - w;
    }
    LayoutLine(line, pixelSize, {x, baseline}, out);
    baseline -= lineHeight;
  }
}

}  // namespace engine
