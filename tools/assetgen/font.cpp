// stb_truetype rendering of single text lines into coverage masks.
#include "tools/assetgen/font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Reads a font file whole into memory, lets stb_truetype index it, and turns single lines of text
// into coverage masks. The parsed font points into data_ instead of copying it, so those bytes
// must stay unchanged while the font is used. Load has to return 1 before Width or Render is
// called. Render sizes its mask with Width and repeats the same pen steps, so a change to spacing
// must be made in both. CropMask then trims the result.
struct Font::Info {
  stbtt_fontinfo font;
};

Font::Font() : info_(new Info()) {}
Font::~Font() { delete info_; }

int Font::Load(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  data_.clear();
  unsigned char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data_.insert(data_.end(), buffer, buffer + n);
  std::fclose(f);
  if (data_.empty()) return 0;
  int offset = stbtt_GetFontOffsetForIndex(data_.data(), 0);
  if (offset < 0) return 0;
  return stbtt_InitFont(&info_->font, data_.data(), offset) ? 1 : 0;
}

float Font::Width(const std::string& text, float pixelHeight, float tracking) const {
  const stbtt_fontinfo* f = &info_->font;
  float scale = stbtt_ScaleForPixelHeight(f, pixelHeight);
  float x = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    int cp = (unsigned char)text[i];
    int advance, bearing;
    stbtt_GetCodepointHMetrics(f, cp, &advance, &bearing);
    x += float(advance) * scale + tracking;
    if (i + 1 < text.size()) x += float(stbtt_GetCodepointKernAdvance(f, cp, (unsigned char)text[i + 1])) * scale;
  }
  // Tracking was added after each byte, the last included, so one is taken back: three letters
  // with tracking 2 gain 4 pixels, not 6.
  return x - (text.empty() ? 0 : tracking);
}

Mask Font::Render(const std::string& text, float pixelHeight, float tracking, int pad) const {
  const stbtt_fontinfo* f = &info_->font;
  float scale = stbtt_ScaleForPixelHeight(f, pixelHeight);
  int ascent, descent, gap;
  stbtt_GetFontVMetrics(f, &ascent, &descent, &gap);
  float base = float(pad) + float(ascent) * scale;
  // The 2 extra columns leave room for antialiased edges past the last advance: a width of 30.2
  // with pad 2 gives 31 + 4 + 2 = 37.
  int w = int(std::ceil(Width(text, pixelHeight, tracking))) + 2 * pad + 2;
  int h = int(std::ceil(float(ascent - descent) * scale)) + 2 * pad;
  Mask out(w, h);
  float x = float(pad);
  std::vector<unsigned char> glyph;
  for (size_t i = 0; i < text.size(); ++i) {
    int cp = (unsigned char)text[i];
    int advance, bearing;
    stbtt_GetCodepointHMetrics(f, cp, &advance, &bearing);
    // The glyph is rasterised at the pen's fractional position and placed by its whole part: x =
    // 12.75 gives shift 0.75 and column 12 + x0.
    float shiftX = x - std::floor(x), shiftY = base - std::floor(base);
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBoxSubpixel(f, cp, scale, scale, shiftX, shiftY, &x0, &y0, &x1, &y1);
    int gw = x1 - x0, gh = y1 - y0;
    // A space has an empty box and draws nothing, but the pen still advances below.
    if (gw > 0 && gh > 0) {
      glyph.assign(size_t(gw) * size_t(gh), 0);
      stbtt_MakeCodepointBitmapSubpixel(f, glyph.data(), gw, gh, gw, scale, scale, shiftX, shiftY, cp);
      int ox = int(std::floor(x)) + x0, oy = int(std::floor(base)) + y0;
      for (int j = 0; j < gh; ++j)
        for (int k = 0; k < gw; ++k) {
          int tx = ox + k, ty = oy + j;
          if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
          float v = float(glyph[size_t(j) * size_t(gw) + size_t(k)]) / 255.0f;
          // Boxes of neighbouring glyphs can overlap, so coverage is summed and capped: 0.7 + 0.5
          // becomes 1.
          out.At(tx, ty) = std::min(1.0f, out.At(tx, ty) + v);
        }
    }
    x += float(advance) * scale + tracking;
    if (i + 1 < text.size()) x += float(stbtt_GetCodepointKernAdvance(f, cp, (unsigned char)text[i + 1])) * scale;
  }
  return out;
}

int FontSet::Load(const std::string& folder) {
  int ok = 1;
  // The &= does not short-circuit, so the remaining fonts are still loaded after one fails.
  ok &= sans.Load(folder + "/DejaVuSans.ttf");
  ok &= sansBold.Load(folder + "/DejaVuSans-Bold.ttf");
  ok &= condensedBold.Load(folder + "/DejaVuSansCondensed-Bold.ttf");
  ok &= serifBold.Load(folder + "/DejaVuSerif-Bold.ttf");
  ok &= serifItalic.Load(folder + "/DejaVuSerif-Italic.ttf");
  ok &= mono.Load(folder + "/DejaVuSansMono.ttf");
  ok &= monoBold.Load(folder + "/DejaVuSansMono-Bold.ttf");
  return ok;
}

Mask CropMask(const Mask& m, int pad) {
  // The bounds start inverted, so maxX stays -1 if no pixel exceeds 0.004. A coverage of 1/255,
  // about 0.0039, counts as empty.
  int minX = m.width, minY = m.height, maxX = -1, maxY = -1;
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x)
      if (m.At(x, y) > 0.004f) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  if (maxX < 0) return Mask(1, 1);
  // Columns 5 to 9 with pad 2 give a width of 5 + 4 = 9.
  Mask out(maxX - minX + 1 + 2 * pad, maxY - minY + 1 + 2 * pad);
  for (int y = minY; y <= maxY; ++y)
    for (int x = minX; x <= maxX; ++x) out.At(x - minX + pad, y - minY + pad) = m.At(x, y);
  return out;
}
