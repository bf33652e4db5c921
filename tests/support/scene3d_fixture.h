// Shared pieces of the 3D scene tests: the 2D scenes' data folder and pixel helpers, a copy
// of the process-wide generator to predict draws, and a solid picture.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/scene_fixture.h"

// Follows the demo's generator from a given state, draw by draw.
struct RandCopy {
  uint32_t state;
  int Next() {
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7FFF);
  }
};

inline std::vector<uint32_t> Solid(int width, int height, uint32_t colour) {
  return std::vector<uint32_t>(size_t(width) * size_t(height), colour);
}

// Two 256 x 256 textures that differ everywhere and vary along both axes, to tell apart
// which one a block shows and where in it.
inline std::vector<uint32_t> PatternTexture(int kind) {
  std::vector<uint32_t> t(256 * 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      t[size_t(y) * 256 + size_t(x)] =
          kind == 0 ? uint32_t((x * 3) & 0xFF) << 8 | uint32_t(y & 0x7F)
                    : uint32_t(y & 0x7F) << 8 | uint32_t(((x * 5 + y) & 0x7F) | 0x80);
    }
  }
  return t;
}

inline bool IsGrey(uint32_t p) { return Red(p) == Green(p) && Green(p) == Blue(p); }
