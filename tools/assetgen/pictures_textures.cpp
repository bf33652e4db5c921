// Tiling textures: the ceiling, floor and tunnel (their mappers replace red by the distance
// shade, so only green and blue carry the design and red is stored as 0), the space floor,
// the sky dome and the rotozoom tile. Every texture is periodic over its 256 x 256 pixels.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/pictures.h"

namespace {

constexpr float kPi = 3.14159265f;

// Green and blue only: `g` and `b` in 0..1.
Rgb GB(float g, float b) { return {0, g, b}; }

// Distance to the nearest multiple of `period`, for periodic grid lines.
float GridDistance(float v, float period) {
  float m = std::fmod(v, period);
  if (m < 0) m += period;
  return std::min(m, period - m);
}

}  // namespace

Canvas PaintField(int index) {
  Canvas c(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
      float grain = TileFbm(fx, fy, 32, 8, 4, 11u + uint32_t(index)) - 0.5f;
      Rgb col;
      if (index == 2) {
        // Floor: bevelled panels of 16 texels, one in five a glowing light plate. The mapper
        // magnifies the rows (sideways) strongly and centres the view on row 0, so the
        // panels are small and row 0 runs through a panel's middle.
        int sx = x, sy = (y + 8) & 255;
        int tx = sx / 16, ty = sy / 16;
        float lx = float(sx % 16), ly = float(sy % 16);
        float edge = std::min(std::min(lx, ly), std::min(15 - lx, 15 - ly));
        bool light = Hash(uint32_t(tx), uint32_t(ty), 5u) % 5 == 0;
        float g = 0.16f + 0.05f * grain, b = 0.46f + 0.1f * grain;
        if (edge < 1.0f) {
          g = 0.03f;
          b = 0.10f;  // groove
        } else if (edge < 2.0f) {
          bool lit = lx < ly ? lx < 15 - ly : ly < 15 - lx;  // top and left bevels catch the light
          g += lit ? 0.16f : -0.08f;
          b += lit ? 0.28f : -0.2f;
        } else if (light) {
          float glow = Smooth(2.0f, 5.0f, edge);
          g = g + (0.8f - g) * glow;
          b = b + (1.0f - b) * glow;
        } else if (edge >= 4.0f && edge < 5.0f) {
          g += 0.08f;
          b += 0.12f;  // inner rim
        }
        col = GB(g, b);
      } else if (index == 1) {
        // Ceiling: light tubes along the flight direction every 16 rows (one overhead on
        // row 0), broken every 64 texels so that the flight shows, over dark ribbed panels.
        float across = GridDistance(fy - 0.5f, 16.0f);  // 0 on a tube's axis
        float tube = Smooth(2.2f, 0.4f, across);
        bool gap = (x % 64) < 6;
        float g = 0.05f + 0.05f * grain, b = 0.14f + 0.08f * grain;
        float rib = 0.5f + 0.5f * std::cos(fx / 8.0f * kPi);
        g += 0.06f * rib;
        b += 0.08f * rib;
        if (!gap) {
          g += 0.85f * tube;
          b += 0.45f * tube;
        } else if (across < 2.5f) {
          g = 0.02f;
          b = 0.06f;  // socket between tubes
        }
        if (across > 6.5f && across < 7.5f) g *= 0.5f, b *= 0.5f;  // panel seams
        col = GB(g, b);
      } else {
        // Tunnel: ribbed segments of 64 texels along the tunnel, rivets, signal lamps.
        float ly = float(y % 64), lx = float(x % 64);
        float rib = Smooth(6.0f, 0.0f, std::min(ly, 64 - ly));
        float seam = Smooth(1.5f, 0.0f, GridDistance(fx, 64.0f));
        float g = 0.10f + 0.05f * grain, b = 0.30f + 0.12f * grain;
        g += 0.35f * rib;
        b += 0.55f * rib;
        g *= 1.0f - 0.7f * seam;
        b *= 1.0f - 0.7f * seam;
        // rivets either side of every rib
        for (float ry : {9.0f, 55.0f}) {
          for (float rx = 8; rx < 64; rx += 16) {
            float d = std::hypot(lx - rx, ly - ry);
            float r = Smooth(2.6f, 1.6f, d);
            g += 0.25f * r;
            b += 0.30f * r;
          }
        }
        // lamps: a green strip in the middle of some panels
        int px = x / 64, py = y / 64;
        if (Hash(uint32_t(px), uint32_t(py), 9u) % 3 == 0) {
          float d = std::max(std::fabs(lx - 32) / 18.0f, std::fabs(ly - 32) / 4.0f);
          float lamp = Smooth(1.0f, 0.6f, d);
          float halo = Smooth(2.2f, 0.8f, d) * 0.35f;
          g += 0.9f * lamp + halo;
          b += 0.25f * lamp + 0.4f * halo;
        }
        col = GB(g, b);
      }
      c.At(x, y) = col;
    }
  return c;
}

Canvas PaintSpaceFloor() {
  // A dark glass floor with a glowing grid every 128 texels and lit nodes where its lines
  // cross, over soft bands every 32. The scene sees this floor far off at a grazing angle,
  // where each pixel samples texels far apart: so there are no one-texel sparks and no thin
  // bright lines, only wide, soft features that blend into a haze there instead of speckle.
  Canvas c(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
      float cloud = TileFbm(fx, fy, 64, 4, 2, 21u);
      Rgb base = Lerp(Hex(0x1a0c3c), Hex(0x2c1458), cloud);
      float bands = 0.25f * (2.0f + std::cos(fx / 16.0f * kPi) + std::cos(fy / 16.0f * kPi));
      float major = std::min(GridDistance(fx, 128), GridDistance(fy, 128));
      float majorGlow = std::exp(-major * major / 12.0f);
      float majorHalo = std::exp(-major * major / 160.0f);
      float nx = GridDistance(fx, 128), ny = GridDistance(fy, 128);
      float node = std::exp(-(nx * nx + ny * ny) / 80.0f);
      Rgb col = base + Hex(0x301860) * (0.3f * bands * bands) + Hex(0xc040ff) * (0.45f * majorGlow) +
                Hex(0x6020a0) * (0.4f * majorHalo) + Hex(0xffe0ff) * (0.5f * node);
      c.At(x, y) = col;
    }
  return c;
}

Canvas PaintSky() {
  // Row 0 is the horizon, row 255 the zenith; columns wrap. A warm haze at the horizon, a
  // violet nebula band above it, then deep blue with stars.
  Canvas c(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
      float h = fy / 256.0f;  // 0 horizon .. 1 zenith
      Rgb col = Lerp(Hex(0xf0a070), Hex(0x6a2c80), Smooth(0.0f, 0.18f, h));
      col = Lerp(col, Hex(0x14124a), Smooth(0.12f, 0.5f, h));
      col = Lerp(col, Hex(0x02030e), Smooth(0.45f, 0.95f, h));
      float neb = TileFbm(fx, fy * 2.0f, 64, 4, 5, 31u);
      float band = std::exp(-std::pow((h - 0.3f) / 0.14f, 2.0f));
      neb = Smooth(0.42f, 0.8f, neb) * band;
      col = col + Lerp(Hex(0x803090), Hex(0x30a0c0), TileNoise(fx, fy, 64, 4, 37u)) * (0.55f * neb);
      float star = Hash01(uint32_t(x), uint32_t(y), 41u);
      float starSpace = Smooth(0.15f, 0.4f, h);
      if (star > 0.993f) col = col + Hex(0xffffff) * (starSpace * (0.4f + 0.6f * (star - 0.993f) / 0.007f));
      c.At(x, y) = col;
    }
  // a few bright stars with a soft halo
  for (int i = 0; i < 14; ++i) {
    float sx = 256.0f * Hash01(uint32_t(i), 1u, 43u), sy = 90.0f + 150.0f * Hash01(uint32_t(i), 2u, 43u);
    for (int ox : {-256, 0, 256}) AddGlow(c, sx + float(ox), sy, 4.0f, Hex(0xc0d0ff), 2.0f);
  }
  return c;
}

Canvas PaintRotoTile(const FontSet& f) {
  // A mosaic: Truchet quarter circles on a 32-texel grid in sunset colours, crossed by a
  // band with the title. Tiles seamlessly, so the rotozoom can shrink it into a carpet.
  Canvas c(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      int tx = x / 32, ty = y / 32;
      float lx = float(x % 32) + 0.5f, ly = float(y % 32) + 0.5f;
      if (Hash(uint32_t(tx), uint32_t(ty), 51u) & 1) lx = 32 - lx;
      float d1 = std::hypot(lx, ly), d2 = std::hypot(32 - lx, 32 - ly);
      float ring = std::min(std::fabs(d1 - 16), std::fabs(d2 - 16));
      float line = Smooth(5.0f, 3.5f, ring);
      float inner = Smooth(2.2f, 1.0f, ring);
      float hue = (float(x) + float(y)) / 256.0f;  // one period per tile in both directions
      Rgb bg = Lerp(Hex(0x2a0838), Hex(0x08204a), 0.5f + 0.5f * std::sin(hue * 2 * kPi));
      Rgb fg = Lerp(Hex(0xff7a30), Hex(0xffd040), 0.5f + 0.5f * std::sin(hue * 2 * kPi + 1.5f));
      Rgb col = Lerp(bg, fg, line);
      col = Lerp(col, Hex(0xfff4d0), inner);
      float grout = std::min(GridDistance(float(x) + 0.5f, 32), GridDistance(float(y) + 0.5f, 32));
      col = col * (0.75f + 0.25f * Smooth(0.0f, 1.5f, grout));
      c.At(x, y) = col;
    }
  // the band: rows 112..143, dark, with the title in light letters
  Mask text = CropMask(f.sansBold.Render("TESSARIN", 26, 4), 0);
  int ox = (256 - text.width) / 2, oy = 128 - text.height / 2;
  for (int y = 110; y < 146; ++y) {
    float edge = std::min(float(y - 110), float(145 - y));
    for (int x = 0; x < 256; ++x) {
      Rgb& p = c.At(x, y);
      if (edge < 1.5f) {
        p = Hex(0xfff0c0);
      } else {
        p = Lerp(Hex(0x140a24), Hex(0x301040), 0.5f + 0.5f * std::sin(float(x) / 256.0f * 2 * kPi));
        float a = text.Get(x - ox, y - oy);
        float shadow = text.Get(x - ox - 2, y - oy - 2);
        p = Lerp(p, Hex(0x000000), shadow * 0.8f);
        p = Lerp(p, Lerp(Hex(0xffe080), Hex(0xff8040), float(y - oy) / float(text.height)), a);
      }
    }
  }
  return c;
}
