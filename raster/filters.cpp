// Filter: the six full-screen passes (fades, noise, noise lines, cross-fade, inversion).
#include <cstdint>

#include "raster/blend.h"
#include "raster/random.h"
#include "raster/raster_target.h"

namespace {

// Adds n to each channel, saturating at 255; top byte 0.
inline uint32_t AddSaturating(uint32_t p, uint32_t n) {
  uint32_t r = ((p >> 16) & 0xFF) + n, g = ((p >> 8) & 0xFF) + n, b = (p & 0xFF) + n;
  if (r > 255) r = 255;
  if (g > 255) g = 255;
  if (b > 255) b = 255;
  return r << 16 | g << 8 | b;
}

// Maps each channel through a 256-entry table; top byte 0.
void ApplyChannelTable(const RowTable& rows, uint32_t* target, const uint8_t (&table)[256]) {
  for (int y = 0; y < kFrameHeight; ++y) {
    uint32_t* row = target + rows[y];
    for (int x = 0; x < kFrameWidth; ++x) {
      const uint32_t p = row[x];
      row[x] = uint32_t(table[(p >> 16) & 0xFF]) << 16 | uint32_t(table[(p >> 8) & 0xFF]) << 8 |
               table[p & 0xFF];
    }
  }
}

}  // namespace

void RasterTarget::Filter(int level, int kind) {
  const uint32_t L = uint32_t(level) & 0xFF;
  uint8_t table[256];
  switch (kind) {
    case kFilterWhiteFade:  // level 0: white; 255: c -> (255 + 255c) >> 8
      for (uint32_t i = 0; i < 256; ++i) table[i] = uint8_t(((256 - L) * 255 + i * L) >> 8);
      ApplyChannelTable(rows, target, table);
      break;
    case kFilterBlackFade:  // level 0: black; 255: c -> 255c >> 8
      for (uint32_t i = 0; i < 256; ++i) table[i] = uint8_t((i * L) >> 8);
      ApplyChannelTable(rows, target, table);
      break;
    case kFilterNoise:  // one draw per pixel, the same n on all three channels
      for (int y = 0; y < kFrameHeight; ++y) {
        uint32_t* row = target + rows[y];
        for (int x = 0; x < kFrameWidth; ++x)
          row[x] = AddSaturating(row[x], uint32_t(DemoRand()) % (L + 1));
      }
      break;
    case kFilterNoiseLines: {  // every step-th row picks a random row and brightens it
      if (L == 0) break;
      const int step = kFrameHeight / int(L);
      if (step == 0) break;
      for (int y = 0; y < kFrameHeight; ++y) {
        if (y % step != 0) continue;
        uint32_t* row = target + rows[(y + DemoRand() % kFrameHeight) % kFrameHeight];
        for (int x = 0; x < kFrameWidth; ++x)
          row[x] = AddSaturating(row[x], uint32_t(DemoRand() % 129));
      }
      break;
    }
    case kFilterCrossFade:  // second weighted by L, target by 255 - L
      for (int y = 0; y < kFrameHeight; ++y) {
        uint32_t* row = target + rows[y];
        const uint32_t* other = second + rows[y];
        for (int x = 0; x < kFrameWidth; ++x) row[x] = BlendMix(other[x], row[x], L);
      }
      break;
    case kFilterInvertSecond:
      for (int y = 0; y < kFrameHeight; ++y) {
        uint32_t* row = target + rows[y];
        const uint32_t* other = second + rows[y];
        for (int x = 0; x < kFrameWidth; ++x) row[x] = 0xFFFFFFu - (other[x] & 0xFFFFFFu);
      }
      break;
    default:
      break;
  }
}
