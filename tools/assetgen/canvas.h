// Painting primitives for the generated pictures: a float RGB canvas (channels 0..1, clamped
// only when converted to 0x00RRGGBB), a one-channel coverage mask, tileable value noise and
// separable blurs. Everything is deterministic: noise comes from an integer hash, never
// from a random generator with hidden state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Rgb {
  float r = 0, g = 0, b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
Rgb Lerp(Rgb a, Rgb b, float t);
Rgb Hex(uint32_t rgb);  // 0xRRGGBB to a colour

float Clamp01(float v);
float Smooth(float e0, float e1, float x);  // smoothstep

// Mask: coverage or height values, one float per pixel.
struct Mask {
  int width = 0, height = 0;
  std::vector<float> a;
  Mask() = default;
  Mask(int w, int h) : width(w), height(h), a(size_t(w) * size_t(h), 0.0f) {}
  float& At(int x, int y) { return a[size_t(y) * size_t(width) + size_t(x)]; }
  float At(int x, int y) const { return a[size_t(y) * size_t(width) + size_t(x)]; }
  float Get(int x, int y) const;  // 0 outside
};

struct Canvas {
  int width = 0, height = 0;
  std::vector<Rgb> px;
  Canvas() = default;
  Canvas(int w, int h) : width(w), height(h), px(size_t(w) * size_t(h)) {}
  Rgb& At(int x, int y) { return px[size_t(y) * size_t(width) + size_t(x)]; }
  const Rgb& At(int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
  void Add(int x, int y, Rgb c);                    // ignored outside
  void Over(int x, int y, Rgb c, float coverage);   // lerp towards c, ignored outside
  std::vector<uint32_t> ToPixels() const;           // clamped, rounded to 8 bits
};

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed);
float Hash01(uint32_t x, uint32_t y, uint32_t seed);

// Value noise with cells of `cell` pixels, periodic with `period` cells in both directions.
float TileNoise(float x, float y, int cell, int period, uint32_t seed);
// Sum of octaves of TileNoise, each half the cell and half the weight; result about 0..1.
float TileFbm(float x, float y, int cell, int period, int octaves, uint32_t seed);

// Three box passes approximate a Gaussian; wrap selects tiling or clamped edges.
void BlurMask(Mask& m, int radius, bool wrap);
void BlurCanvas(Canvas& c, int radius, bool wrap);

// Places `src` with its top-left corner at (x, y) of `dst`, keeping the larger value.
void StampMax(Mask& dst, const Mask& src, int x, int y);
// Grows (radius > 0) a mask by a round max filter.
Mask Dilate(const Mask& m, int radius);

// Distance from point p to segment a-b.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by);
// Antialiased line of half-width `half` added to the canvas.
void AddLine(Canvas& c, float x0, float y0, float x1, float y1, float half, Rgb colour);
// Soft round glow: colour * falloff(distance / radius) added.
void AddGlow(Canvas& c, float cx, float cy, float radius, Rgb colour, float power);
