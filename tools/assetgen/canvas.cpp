// Canvas, mask, noise and blur helpers for the picture generators.
#include "tools/assetgen/canvas.h"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/own_math.h"

// Paints by accumulation: AddLine and AddGlow work out a falloff per pixel and sum it in through
// Canvas::Add, so channels may pass 1 until ToPixels clamps and packs them. Noise runs from
// TileFbm through TileNoise to Hash01 and Hash, depending on nothing but its arguments. Both blurs
// share one template that works in place, rows before columns. Bounds are checked in Get, Add,
// Over and StampMax, while At indexes directly, so callers of At must stay inside.
Rgb Lerp(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Rgb Hex(uint32_t rgb) {
  return {float((rgb >> 16) & 255) / 255.0f, float((rgb >> 8) & 255) / 255.0f, float(rgb & 255) / 255.0f};
}

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The edges may be given in falling order for a ramp that goes down: Smooth(0.5, 0.25, 0.25) is 1
// and Smooth(0.5, 0.25, 0.5) is 0. They must differ, as their difference is the divisor.
float Smooth(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

float Mask::Get(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  return At(x, y);
}

void Canvas::Add(int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  At(x, y) = At(x, y) + c;
}

void Canvas::Over(int x, int y, Rgb c, float coverage) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  At(x, y) = Lerp(At(x, y), c, Clamp01(coverage));
}

std::vector<uint32_t> Canvas::ToPixels() const {
  std::vector<uint32_t> out(px.size());
  // Clamping comes before the cast so that no channel exceeds 255 and spills into its neighbour's
  // bits; 0.5 gives 127.5, stored as 128.
  auto q = [](float v) { return uint32_t(std::lround(Clamp01(v) * 255.0f)); };
  for (size_t i = 0; i < px.size(); ++i) out[i] = (q(px[i].r) << 16) | (q(px[i].g) << 8) | q(px[i].b);
  return out;
}

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// Dropping 8 bits leaves 24, which a float holds exactly, so the result stays below 1 instead of
// rounding up to it.
float Hash01(uint32_t x, uint32_t y, uint32_t seed) { return float(Hash(x, y, seed) >> 8) / 16777216.0f; }

float TileNoise(float x, float y, int cell, int period, uint32_t seed) {
  float fx = x / float(cell), fy = y / float(cell);
  int ix = int(std::floor(fx)), iy = int(std::floor(fy));
  float tx = fx - float(ix), ty = fy - float(iy);
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  auto corner = [&](int cx, int cy) {
    // The second modulo handles negative cells, for which % gives a negative remainder: with
    // period 4, cell -1 becomes 3.
    int wx = ((cx % period) + period) % period, wy = ((cy % period) + period) % period;
    return Hash01(uint32_t(wx), uint32_t(wy), seed);
  };
  float a = corner(ix, iy), b = corner(ix + 1, iy), c = corner(ix, iy + 1), d = corner(ix + 1, iy + 1);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float TileFbm(float x, float y, int cell, int period, int octaves, uint32_t seed) {
  float sum = 0, weight = 0.5f, total = 0;
  for (int o = 0; o < octaves && cell >= 1; ++o) {
    sum += TileNoise(x, y, cell, period, seed + uint32_t(o) * 101u) * weight;
    total += weight;
    weight *= 0.5f;
    cell /= 2;
    // Doubling the period as the cell halves keeps the tile size: 64 * 4 and 32 * 8 are both 256
    // pixels. An odd cell rounds down and changes it.
    period *= 2;
  }
  return total > 0 ? sum / total : 0;
}

namespace {

// One box pass over `n` values spaced `step` apart, starting at `first`.
template <typename T, typename Get>
void BoxLine(std::vector<T>& v, size_t first, size_t step, int n, int r, bool wrap, Get zero) {
  // Works from a copy, because the window still needs old values after their places in v are
  // overwritten.
  std::vector<T> line(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) line[size_t(i)] = v[first + size_t(i) * step];
  auto sample = [&](int i) {
    if (wrap) return line[size_t(((i % n) + n) % n)];
    return line[size_t(std::clamp(i, 0, n - 1))];
  };
  T acc = zero();
  for (int i = -r; i <= r; ++i) acc = acc + sample(i);
  const float k = 1.0f / float(2 * r + 1);
  for (int i = 0; i < n; ++i) {
    v[first + size_t(i) * step] = acc * k;
    // Slides the window by one, so the cost per value doesn't grow with r.
    acc = acc + sample(i + r + 1) + sample(i - r) * -1.0f;
  }
}

template <typename T, typename Zero>
void Blur(std::vector<T>& v, int w, int h, int radius, bool wrap, Zero zero) {
  if (radius <= 0) return;
  // Each pass reaches half the radius: 14 gives r = 7, a window of 15, and three passes spread up
  // to 21 pixels.
  int r = std::max(1, radius / 2);
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) BoxLine(v, size_t(y) * size_t(w), 1, w, r, wrap, zero);
    for (int x = 0; x < w; ++x) BoxLine(v, size_t(x), size_t(w), h, r, wrap, zero);
  }
}

}  // namespace

void BlurMask(Mask& m, int radius, bool wrap) {
  Blur(m.a, m.width, m.height, radius, wrap, [] { return 0.0f; });
}

void BlurCanvas(Canvas& c, int radius, bool wrap) {
  Blur(c.px, c.width, c.height, radius, wrap, [] { return Rgb{}; });
}

void StampMax(Mask& dst, const Mask& src, int x, int y) {
  for (int j = 0; j < src.height; ++j)
    for (int i = 0; i < src.width; ++i) {
      int tx = x + i, ty = y + j;
      if (tx < 0 || ty < 0 || tx >= dst.width || ty >= dst.height) continue;
      dst.At(tx, ty) = std::max(dst.At(tx, ty), src.At(i, j));
    }
}

Mask Dilate(const Mask& m, int radius) {
  Mask out(m.width, m.height);
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) {
      float best = 0;
      for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
          if (dx * dx + dy * dy > radius * radius) continue;
          best = std::max(best, m.Get(x + dx, y + dy));
        }
      out.At(x, y) = best;
    }
  return out;
}

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  float dx = bx - ax, dy = by - ay;
  float len2 = dx * dx + dy * dy;
  // A segment of zero length is treated as the point a, avoiding a division by zero.
  float t = len2 > 0 ? Clamp01(((px - ax) * dx + (py - ay) * dy) / len2) : 0;
  float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

void AddLine(Canvas& c, float x0, float y0, float x1, float y1, float half, Rgb colour) {
  int minX = int(std::floor(std::min(x0, x1) - half - 1)), maxX = int(std::ceil(std::max(x0, x1) + half + 1));
  int minY = int(std::floor(std::min(y0, y1) - half - 1)), maxY = int(std::ceil(std::max(y0, y1) + half + 1));
  for (int y = minY; y <= maxY; ++y)
    for (int x = minX; x <= maxX; ++x) {
      float d = SegmentDistance(float(x), float(y), x0, y0, x1, y1);
      // Coverage fades over one pixel centred on the edge: with half 0.6 it is full up to distance
      // 0.1 and gone at 1.1.
      float a = Clamp01(half + 0.5f - d);
      if (a > 0) c.Add(x, y, colour * a);
    }
}

void AddGlow(Canvas& c, float cx, float cy, float radius, Rgb colour, float power) {
  // The cast truncates towards zero, so the extra pixel keeps the box wide enough at negative
  // coordinates: -2.5 becomes -2, then -3.
  int minX = int(cx - radius) - 1, maxX = int(cx + radius) + 1;
  int minY = int(cy - radius) - 1, maxY = int(cy + radius) + 1;
  for (int y = minY; y <= maxY; ++y)
    for (int x = minX; x <= maxX; ++x) {
      float dx = float(x) - cx, dy = float(y) - cy;
      float d = std::sqrt(dx * dx + dy * dy) / radius;
      if (d >= 1) continue;
      c.Add(x, y, colour * om::Pow(1 - d, power));
    }
}
