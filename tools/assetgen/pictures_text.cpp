// Lettered pictures: the team logo, the title picture and its captions, the credits column,
// the ten short captions and the text pages. All lettering comes from the DejaVu fonts; all
// backgrounds of pictures that are blitted are black, which the blits leave transparent.
#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/assetgen/own_math.h"
#include "tools/assetgen/pictures.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr const char* kTeamName = "ORRERY LOOM";

// Scene 3 lays three lettered pictures over one frame: the credits column (prg) scrolls up
// through every row at screen x 0, the top caption (title3) is blitted at (70, 0), and the
// drifting captions (tipo1..10) appear at y 20 or lower. So the credits' lettering keeps
// left of screen column 80, the caption's right of kCaptionLeft, and the drifting captions'
// below their row kTipoTop, which lands under the caption's lettering.
constexpr int kCreditsCentre = 42;  // prg column the credits centre on
constexpr int kCaptionLeft = 86;    // first screen column of the top caption's glow and dashes
constexpr int kTipoTop = 11;        // first row of a drifting caption's edge

// A dark edge under light lettering: it reads on white where a picture is mixed or averaged
// in (an added picture cannot darken: its edge only keeps black from being transparent).
const Rgb kOutline = Hex(0x06060a);

using Shader = std::function<Rgb(int x, int y)>;

// Blends `col(x, y)` over the canvas where the mask (placed at ox, oy) covers it.
void Paint(Canvas& c, const Mask& m, int ox, int oy, const Shader& col, float opacity = 1.0f) {
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) {
      float a = m.At(x, y) * opacity;
      if (a > 0) c.Over(ox + x, oy + y, col(ox + x, oy + y), a);
    }
}

void Paint(Canvas& c, const Mask& m, int ox, int oy, Rgb col, float opacity = 1.0f) {
  Paint(c, m, ox, oy, [col](int, int) { return col; }, opacity);
}

// Adds a blurred copy of the mask in `col` (a glow around lettering on black).
void AddGlowMask(Canvas& c, const Mask& m, int ox, int oy, int radius, Rgb col) {
  Mask g(m.width + 4 * radius, m.height + 4 * radius);
  StampMax(g, m, 2 * radius, 2 * radius);
  BlurMask(g, radius, false);
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) c.Add(ox + x - 2 * radius, oy + y - 2 * radius, col * g.At(x, y));
}

// A text line centred on column cx, top at y; returns the mask's height.
int Centred(Canvas& c, const Font& f, const std::string& s, float size, int cx, int y, const Shader& col,
            float tracking = 0) {
  Mask m = CropMask(f.Render(s, size, tracking), 1);
  Paint(c, m, cx - m.width / 2, y, col);
  return m.height;
}

int Centred(Canvas& c, const Font& f, const std::string& s, float size, int cx, int y, Rgb col, float tracking = 0) {
  return Centred(c, f, s, size, cx, y, [col](int, int) { return col; }, tracking);
}

// Vertical gradient shader between two colours over rows y0..y1.
Shader Vertical(Rgb top, Rgb bottom, int y0, int y1) {
  return [=](int, int y) { return Lerp(top, bottom, Clamp01(float(y - y0) / float(std::max(1, y1 - y0)))); };
}

// Keeps a lettered picture's lettering from turning transparent where it is nearly black.
void LiftNonBlack(Canvas& c, const Mask& cover) {
  for (size_t i = 0; i < c.px.size(); ++i)
    if (cover.a[i] > 0.5f) c.px[i].b = std::max(c.px[i].b, 0.01f);
}

}  // namespace

Canvas PaintTeamLogo(const FontSet& f) {
  Canvas c(320, 240);
  // The emblem: an orrery of tilted orbits around a bright sun.
  const float ex = 160, ey = 78;
  AddGlow(c, ex, ey, 30, Hex(0xffc060), 2.2f);
  AddGlow(c, ex, ey, 9, Hex(0xffffff), 1.0f);
  const float radii[3] = {30, 46, 62};
  const float phases[3] = {0.6f, 2.6f, 4.3f};
  for (int k = 0; k < 3; ++k) {
    float r = radii[k];
    for (int i = 0; i < 120; ++i) {
      float a0 = 2 * kPi * float(i) / 120, a1 = 2 * kPi * float(i + 1) / 120;
      AddLine(c, ex + r * om::Cos(a0), ey + 0.32f * r * om::Sin(a0), ex + r * om::Cos(a1), ey + 0.32f * r * om::Sin(a1),
              0.5f, Hex(0x80a8ff) * 0.8f);
    }
    float px = ex + r * om::Cos(phases[k]), py = ey + 0.32f * r * om::Sin(phases[k]);
    AddGlow(c, px, py, 6, Hex(0xa0d0ff), 1.5f);
    AddGlow(c, px, py, 2.5f, Hex(0xffffff), 1.0f);
  }
  // The name, gold to white, with a soft glow and a thin rule below.
  // Sized to leave the radial blur of scene 0 room at both sides (about 50 px of margin).
  Mask name = CropMask(f.sansBold.Render(kTeamName, 30, 2), 2);
  int nx = 160 - name.width / 2, ny = 124;
  AddGlowMask(c, name, nx, ny, 6, Hex(0x704010));
  Paint(c, name, nx, ny, Vertical(Hex(0xfffff0), Hex(0xffa830), ny, ny + name.height));
  int ry = ny + name.height + 6;
  for (int x = 60; x < 260; ++x) {
    float fade = om::Sin(float(x - 60) / 200.0f * kPi);
    c.Add(x, ry, Hex(0xffc070) * (0.8f * fade));
  }
  Centred(c, f.serifItalic, "presents", 15, 160, ry + 8, Hex(0xb0b8d0));
  return c;
}

Canvas PaintTitle(const FontSet& f) {
  Canvas c(320, 240);
  // Tesserae: 10-pixel tiles with jittered colour in a diagonal blue-violet-teal sweep.
  for (int ty = 0; ty < 24; ++ty)
    for (int tx = 0; tx < 32; ++tx) {
      float t = (float(tx) / 32.0f + float(ty) / 24.0f) * 0.5f;
      Rgb base = t < 0.5f ? Lerp(Hex(0x101848), Hex(0x3a1458), t * 2) : Lerp(Hex(0x3a1458), Hex(0x0c3a48), t * 2 - 1);
      float j = Hash01(uint32_t(tx), uint32_t(ty), 61u);
      Rgb tile = base * (0.7f + 0.6f * j);
      if (Hash01(uint32_t(tx), uint32_t(ty), 62u) > 0.93f) tile = Lerp(tile, Hex(0xc09040), 0.5f);
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
          bool grout = x == 0 || y == 0;
          float bevel = (x == 1 || y == 1) ? 1.25f : ((x == 9 || y == 9) ? 0.75f : 1.0f);
          c.At(tx * 10 + x, ty * 10 + y) = grout ? Hex(0x05050c) : tile * bevel;
        }
    }
  // Darken towards the edges and the caption band at the bottom.
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      float dx = (float(x) - 160) / 200, dy = (float(y) - 110) / 160;
      float v = 1.0f - 0.7f * std::min(1.0f, dx * dx + dy * dy);
      v *= 1.0f - 0.75f * Smooth(180.0f, 205.0f, float(y));
      c.At(x, y) = c.At(x, y) * v;
    }
  // The title: shadow, dark outline, gold gradient, a bright top edge.
  Mask title = CropMask(f.serifBold.Render("TESSARIN", 50, 1), 6);
  int tx = 160 - title.width / 2, ty = 70;
  Mask outline = Dilate(title, 3);
  Mask shadow = outline;
  BlurMask(shadow, 6, false);
  Paint(c, shadow, tx + 4, ty + 6, Hex(0x000000), 0.8f);
  Paint(c, outline, tx, ty, Hex(0x120804));
  Paint(c, title, tx, ty, [&](int, int y) {
    float t = float(y - ty) / float(title.height);
    Rgb col = Lerp(Hex(0xfff6d0), Hex(0xf0b040), Smooth(0.2f, 0.55f, t));
    return Lerp(col, Hex(0xa05818), Smooth(0.55f, 0.95f, t));
  });
  // a thin rule and the subtitle
  int ry = ty + title.height + 4;
  for (int x = 70; x < 250; ++x) c.At(x, ry) = Lerp(c.At(x, ry), Hex(0xf0c060), om::Sin(float(x - 70) / 180.0f * kPi));
  Centred(c, f.sans, "software rendered, 320 x 240", 12, 160, ry + 6, Hex(0xd0d8f0), 1.0f);
  return c;
}

Canvas PaintCaption(const FontSet& f, int variant) {
  Canvas c(240, 37);
  // The scenes blit the captions at x 70, so column 90 lands on the screen's centre line.
  const int centre = 90;
  if (variant == 3) {
    // Centred like the others, narrow enough (with its glow and side dashes) to start right
    // of the credits column that scrolls past on the left.
    float size = 20;
    Mask m = CropMask(f.condensedBold.Render("T E S S A R I N", size, 1), 1);
    while (70 + centre - m.width / 2 - 14 < kCaptionLeft && size > 10) {
      size -= 0.5f;
      m = CropMask(f.condensedBold.Render("T E S S A R I N", size, 1), 1);
    }
    int x = centre - m.width / 2, y = 18 - m.height / 2;
    AddGlowMask(c, m, x, y, 3, Hex(0x204060));
    Paint(c, m, x, y, Vertical(Hex(0xe0f4ff), Hex(0x60a0e0), y, y + m.height));
    for (int k = 1; k <= 8; ++k) {  // a short dash on each side, brightest next to the text
      const float fade = float(k) / 8.0f;
      c.Add(x - 14 + k, 18, Hex(0x80c0ff) * fade);
      c.Add(x + m.width + 13 - k, 18, Hex(0x80c0ff) * fade);
    }
    return c;
  }
  // As large as fits between the torn planes' margins on both sides of the centre column.
  float size = 17;
  Mask m = CropMask(f.sans.Render("a real-time software demo", size, 0.5f), 1);
  while (m.width > 2 * centre - 16 && size > 9) {
    size -= 0.5f;
    m = CropMask(f.sans.Render("a real-time software demo", size, 0.5f), 1);
  }
  int x = centre - m.width / 2, y = 18 - m.height / 2;
  if (variant == 1) {
    Paint(c, m, x, y, Vertical(Hex(0xf0f4ff), Hex(0x90a8e0), y, y + m.height));
    return c;
  }
  // The burst variant: the colour planes torn apart, slices shifted, scan lines, over a
  // thicker, brighter cut of the letters.
  m = Dilate(m, 1);
  for (int py = 0; py < 37; ++py) {
    int slice = int(Hash(uint32_t(py / 4), 0u, 71u) % 7) - 3;
    for (int px = 0; px < 240; ++px) {
      float r = m.Get(px - x - 3 - slice, py - y), g = m.Get(px - x - slice, py - y), b = m.Get(px - x + 3 - slice, py - y);
      float scan = (py & 1) ? 0.75f : 1.0f;
      float lit = std::max(r, std::max(g, b));
      c.At(px, py) = Rgb{r * 1.0f + 0.25f * lit, g * 0.9f + 0.3f * lit, b + 0.3f * lit} * scan;
    }
  }
  return c;
}

// Scrolled up through scene 3's white horizon band by an additive blit, which no dark edge
// survives: the lettering keeps to colours that read on the darker rest of the frame.
Canvas PaintCredits(const FontSet& f) {
  Canvas c(120, 240);
  const int cx = kCreditsCentre;
  int y = 6;
  y += Centred(c, f.sansBold, "ORRERY", 15, cx, y, Vertical(Hex(0xfff0c0), Hex(0xffa040), y, y + 16), 1);
  y += Centred(c, f.sansBold, "LOOM", 15, cx, y, Vertical(Hex(0xfff0c0), Hex(0xffa040), y, y + 16), 3) + 6;
  for (int x = cx - 34; x < cx + 34; ++x) c.Add(x, y, Hex(0xffb060) * om::Sin(float(x - cx + 34) / 68.0f * kPi));
  y += 8;
  const char* lines[][2] = {{"code", "integer loops"}, {"graphics", "pure formulas"}, {"music", "synthesised"},
                            {"models", "parametric"}, {"frame", "320 x 240"}};
  for (const auto& l : lines) {
    y += Centred(c, f.condensedBold, l[0], 13, cx, y, Hex(0x70c8ff), 1);
    y += Centred(c, f.sans, l[1], 11, cx, y, Hex(0xe8e8f0)) + 9;
  }
  y += 2;
  Centred(c, f.serifItalic, "no gpu inside", 12, cx, y, Hex(0xffd080));
  return c;
}

Canvas PaintTipo(const FontSet& f, int index) {
  static const char* words[10] = {"CODE", "PIXELS", "GRIDS", "RAYS", "DEPTH", "FLOW", "MORPH", "LIGHT", "320x240", "SOFT"};
  static const uint32_t colours[10][2] = {{0xffe070, 0xff7020}, {0x80f0ff, 0x2070ff}, {0xa0ff90, 0x20a040},
                                          {0xffffff, 0xffb040}, {0xd0a0ff, 0x6030c0}, {0x90ffe0, 0x20a0a0},
                                          {0xffa0d0, 0xe02080}, {0xfff8d0, 0xffc040}, {0xc0e0ff, 0x5080d0},
                                          {0xffd0a0, 0xd06030}};
  Canvas c(80, 40);
  int i = std::clamp(index, 1, 10) - 1;
  float size = 24;
  Mask m = CropMask(f.condensedBold.Render(words[i], size, 0.5f), 1);
  while (m.width > 74 && size > 10) {
    size -= 1;
    m = CropMask(f.condensedBold.Render(words[i], size, 0.5f), 1);
  }
  // Mixed in over the scenes, so a dark edge keeps the word readable on white; it starts at
  // row kTipoTop (the mask's pad of 2 is the edge's width).
  m = CropMask(m, 2);
  int x = 40 - m.width / 2, y = kTipoTop;
  Mask edge = Dilate(m, 2);
  Paint(c, edge, x, y, kOutline);
  Paint(c, m, x, y, Vertical(Hex(colours[i][0]), Hex(colours[i][1]), y, y + m.height));
  Mask cover(80, 40);
  StampMax(cover, edge, x, y);
  LiftNonBlack(c, cover);
  return c;
}

Canvas PaintTextPage(const FontSet& f, int index) {
  if (index == 3) {
    // The narrow page: stacked words in a monospace column. No vertical rule: the scene moves
    // this page to a new x every frame, and a thin rule would flicker across the picture.
    Canvas c(160, 220);
    const char* words[] = {"SKY", "FLOOR", "BLOB", "SPHERE", "CUBES", "LIGHT"};
    int y = 8;
    for (int i = 0; i < 6; ++i) {
      Rgb col = Lerp(Hex(0x60a0ff), Hex(0xff60c0), float(i) / 5.0f);
      y += Centred(c, f.monoBold, words[i], 26, 80, y, col * 0.85f, 2) + 7;
    }
    return c;
  }
  static const std::vector<std::vector<std::string>> pages = {
      {"every pixel", "of this frame", "was computed", "on the cpu"},
      {"no shaders", "no gpu", "only loops", "and numbers"},
      {},
      {"metaballs", "marching", "through", "cubes"},
      {"thank you", "for watching"},
  };
  Canvas c(300, 220);
  const std::vector<std::string>& lines = pages[size_t(std::clamp(index, 1, 5) - 1)];
  const float size = lines.size() > 2 ? 38 : 44;
  const int lineHeight = lines.size() > 2 ? 50 : 64;
  int y = (220 - int(lines.size()) * lineHeight) / 2 + 4;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Font& font = (index == 5 && i == 1) ? f.serifItalic : f.sansBold;
    Mask m = CropMask(font.Render(lines[i], size, 0.5f), 3);
    int x = 150 - m.width / 2;
    // Averaged in over the sky: the 2-pixel dark edge halves the sky around each letter.
    Paint(c, Dilate(m, 2), x, y, kOutline);
    Paint(c, m, x, y, Vertical(Hex(0xffffff), Hex(0xc8d8ff), y, y + m.height));
    y += lineHeight;
  }
  return c;
}
