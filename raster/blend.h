// The blend modes: one function per mode, shared by every blitter and filter.
// s is the source pixel, d the target pixel; pixels are 0x00RRGGBB, arithmetic unsigned 32-bit.
#pragma once

#include <cstdint>

enum BlendMode {
  kBlendCopy = 1,
  kBlendAdd = 2,
  kBlendSubtract = 4,
  kBlendAverage = 8,
  kBlendMix = 16,
  kBlendTint = 32,
  kBlendHalf = 64,
};

// 1: s, all 32 bits.
inline uint32_t BlendCopy(uint32_t s, uint32_t) { return s; }

// 2: channels added with their low bits cleared, 255 where the sum reaches 256; a channel
// that does not overflow gets the carry of the one below as its low bit; top byte 0xFF.
inline uint32_t BlendAdd(uint32_t s, uint32_t d) {
  uint32_t t = (s & 0xFEFEFEu) + (d & 0xFEFEFEu);
  uint32_t c = t & 0x1010100u;
  return t | (c - (c >> 8)) | 0xFF000000u;
}

// 4: saturating subtract, each channel max(0, d - s); top byte 0.
inline uint32_t BlendSubtract(uint32_t s, uint32_t d) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
    out |= (dc > sc ? dc - sc : 0) << shift;
  }
  return out;
}

// 8: each channel (s >> 1) + (d >> 1), both halves truncated; top byte 0.
inline uint32_t BlendAverage(uint32_t s, uint32_t d) {
  return ((s >> 1) & 0x7F7F7Fu) + ((d >> 1) & 0x7F7F7Fu);
}

// 16: each channel (s * a + d * (255 - a)) >> 8, a in 0..255; top byte 0.
// Red and blue share one multiply: a channel's sum is at most 255 * 255, so lanes never carry.
inline uint32_t BlendMix(uint32_t s, uint32_t d, uint32_t a) {
  const uint32_t b = 255 - a;
  const uint32_t redBlue = ((s & 0xFF00FFu) * a + (d & 0xFF00FFu) * b) >> 8;
  const uint32_t green = ((s & 0xFF00u) * a + (d & 0xFF00u) * b) >> 8;
  return (redBlue & 0xFF00FFu) | (green & 0xFF00u);
}

// The weight of the old pixel in the flight scenes' trails, BlendMix(old, new, kTrailWeight):
// each channel (old * 192 + new * 63) >> 8, about 3/4 old.
constexpr uint32_t kTrailWeight = 192;

// 32: r and g scaled by 192/256, b by 7/8; d is not read; top byte 0.
inline uint32_t BlendTint(uint32_t s, uint32_t) {
  uint32_t r = (((s >> 16) & 0xFF) * 192) >> 8;
  uint32_t g = (((s >> 8) & 0xFF) * 192) >> 8;
  uint32_t b = ((s & 0xFF) * 7) >> 3;
  return r << 16 | g << 8 | b;
}

// 64: each source channel halved; d is not read.
inline uint32_t BlendHalf(uint32_t s, uint32_t) { return (s >> 1) & 0x7F7F7Fu; }

// Calls draw(blend) with a functor blend(s, d) for `mode`, so each pixel loop is compiled
// once per mode without a per-pixel switch. `alpha`'s low 8 bits weight the mix.
// Returns 0 (and draws nothing) for a code that is not one of the modes.
template <typename Draw>
int WithBlend(int mode, int alpha, Draw&& draw) {
  const uint32_t a = uint32_t(alpha) & 0xFF;
  switch (mode) {
    case kBlendCopy: draw([](uint32_t s, uint32_t d) { return BlendCopy(s, d); }); return 1;
    case kBlendAdd: draw([](uint32_t s, uint32_t d) { return BlendAdd(s, d); }); return 1;
    case kBlendSubtract: draw([](uint32_t s, uint32_t d) { return BlendSubtract(s, d); }); return 1;
    case kBlendAverage: draw([](uint32_t s, uint32_t d) { return BlendAverage(s, d); }); return 1;
    case kBlendMix: draw([a](uint32_t s, uint32_t d) { return BlendMix(s, d, a); }); return 1;
    case kBlendTint: draw([](uint32_t s, uint32_t d) { return BlendTint(s, d); }); return 1;
    case kBlendHalf: draw([](uint32_t s, uint32_t d) { return BlendHalf(s, d); }); return 1;
    default: return 0;
  }
}

// One row of a sprite: each of the `count` pixels of src that is not `key` blended onto dst
// (blend(s, d)). A keyed pixel writes back what it read: no branch, so the loop vectorises.
template <typename Blend>
inline void BlendSpriteRow(uint32_t* dst, const uint32_t* src, int count, uint32_t key,
                           Blend blend) {
  for (int j = 0; j < count; ++j) {
    const uint32_t s = src[j], d = dst[j];
    dst[j] = s != key ? blend(s, d) : d;
  }
}

// The sprite blitters accept only copy, add, average and mix.
inline bool IsSpriteBlend(int mode) {
  return mode == kBlendCopy || mode == kBlendAdd || mode == kBlendAverage || mode == kBlendMix;
}
