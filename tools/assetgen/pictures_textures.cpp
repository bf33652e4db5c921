// Tiling textures: the ceiling, floor and tunnel (their mappers replace red by the distance
// shade, so only green and blue carry the design and red is stored as 0), the space floor,
// the sky dome and the rotozoom tile. Every texture is periodic over its 256 x 256 pixels.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/own_math.h"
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
        // Floor: soft-edged plates of 32 x 32 texels with glowing seams, one in four a light
        // plate. Scene 1 flies over it at 5 texels a tick, a plate every 6 frames, so the eye
        // follows the flow; features of a few texels would alias near the viewer (where a
        // texel spans several rows) into a pattern that seems to stand or run backwards.
        // Row 0, the view's centre, runs through a plate's middle. Near the viewer a row of
        // the frame sees only the middle few texels of one plate, so a plate's brightness is
        // the whole bottom band's for a few frames.
        float du = GridDistance(fx, 32.0f), dv = GridDistance(fy + 16.0f, 32.0f);
        float d = std::min(du, dv);
        float seam = om::Exp(-d * d / 12.0f);
        float inner = (0.5f - 0.5f * om::Cos(fx / 16.0f * kPi)) * (0.5f - 0.5f * om::Cos((fy + 16.0f) / 16.0f * kPi));
        bool light = Hash(uint32_t(x / 32), uint32_t((y + 16) / 32 & 7), 5u) % 4 == 0;
        float g = 0.08f + 0.03f * grain + 0.14f * inner, b = 0.26f + 0.04f * grain + 0.26f * inner;
        if (light) {  // lit mostly in blue, which weighs little in luminance: a plate
          g += 0.16f * inner * inner;  // passing under the viewer stays well under a flash
          b += 0.60f * inner * inner;
        }
        g += 0.35f * seam;
        b += 0.50f * seam;
        col = GB(g, b);
      } else if (index == 1) {
        // Ceiling: chevrons of glowing lines streaming along the flight (x). Every texel row
        // of the mapper (one depth x) spans only a few texels sideways near the viewer, so
        // what x brings must not change how bright a row is: the design is g(|y| - h(x)),
        // soft lines every 6.4 texels sideways (20 to each half) bent by a zigzag h along
        // the flight. Each texel column then holds the same values whatever h does, and a
        // row of the frame sees a period of them or more; the colour drifts along x at one
        // luminance.
        float side = fy < 128.0f ? fy : 256.0f - fy;  // mirrored about the view's centre
        float zig = std::fabs(std::fmod(fx, 128.0f) / 32.0f - 2.0f) - 1.0f;  // -1..1
        float t = side - 6.0f * zig;
        float line = 0.5f + 0.5f * om::Cos(t / 6.4f * 2.0f * kPi);
        line = line * line;
        float hue = 0.5f + 0.5f * om::Cos(fx / 128.0f * 2.0f * kPi);
        float b = 0.30f + 0.65f * hue;
        // green for a fixed relative luminance of the line's colour, given its blue
        float linB = om::Pow(b, 2.2f), linG = Clamp01((0.20f - 0.0722f * linB) / 0.7152f);
        float g = om::Pow(linG, 1.0f / 2.2f);
        col = GB(0.03f + 0.03f * grain + g * line, 0.09f + 0.05f * grain + b * line);
      } else {
        // Tunnel: ribbed segments of 64 texels along the tunnel (y), rivets, signal lamps.
        // The ribs wind round as a helix, a quarter of a segment in every 64 texels around
        // (x), so that no ring lights a whole part of the frame at once as it sweeps past:
        // every quarter of the view holds ribs at every phase. x repeats four times a turn.
        float helix = float(y) + 0.25f * float(x);
        float ly = std::fmod(helix, 64.0f), lx = float(x % 64);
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
            float d = om::Hypot(lx - rx, ly - ry);
            float r = Smooth(2.6f, 1.6f, d);
            g += 0.25f * r;
            b += 0.30f * r;
          }
        }
        // lamps: a green strip in the middle of some panels
        int px = x / 64, py = int(helix / 64.0f) % 4;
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
      float bands = 0.25f * (2.0f + om::Cos(fx / 16.0f * kPi) + om::Cos(fy / 16.0f * kPi));
      float major = std::min(GridDistance(fx, 128), GridDistance(fy, 128));
      float majorGlow = om::Exp(-major * major / 18.0f);
      float majorHalo = om::Exp(-major * major / 200.0f);
      float nx = GridDistance(fx, 128), ny = GridDistance(fy, 128);
      float node = om::Exp(-(nx * nx + ny * ny) / 80.0f);
      Rgb col = base + Hex(0x301860) * (0.25f * bands * bands) + Hex(0xc040ff) * (0.36f * majorGlow) +
                Hex(0x6020a0) * (0.4f * majorHalo) + Hex(0xffe0ff) * (0.4f * node);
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
      float band = om::Exp(-om::Pow((h - 0.3f) / 0.14f, 2.0f));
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

Canvas PaintRotoTile() {
  // Big shapes and smooth gradients only: a glowing disc in rings over a slow plasma, all
  // built from features 30 texels and wider. Scene 7 shrinks this tile up to 255 times and
  // samples single texels: detail finer than the sampling step turns to noise, while these
  // few low frequencies alias into clean moire of rings and waves at every zoom.
  Canvas c(256, 256);
  const float w = 2 * kPi / 256.0f;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
      float dx = GridDistance(fx - 128.0f, 256.0f), dy = GridDistance(fy - 128.0f, 256.0f);
      float r = std::sqrt(dx * dx + dy * dy);
      float disc = om::Exp(-r * r / (2.0f * 30.0f * 30.0f));
      float rings = (0.5f + 0.5f * om::Cos(r / 40.0f * 2 * kPi)) * om::Exp(-r * r / (2.0f * 100.0f * 100.0f));
      float plasma = 0.5f + 0.25f * (om::Cos(w * (fx + 2.0f * fy)) + om::Sin(w * (2.0f * fx - fy) + 1.0f));
      float t = Clamp01(0.3f * plasma + 0.6f * rings + 0.5f * disc);
      Rgb col = Lerp(Hex(0x100420), Hex(0x8a1a6a), Smooth(0.0f, 0.35f, t));
      col = Lerp(col, Hex(0xff7a30), Smooth(0.3f, 0.65f, t));
      col = Lerp(col, Hex(0xfff0b0), Smooth(0.65f, 0.95f, t));
      c.At(x, y) = col;
    }
  return c;
}
