// Shared pieces of the 3D scene tests: the 2D scenes' data folder and pixel helpers, a copy
// of the process-wide generator to predict draws, and a solid picture.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/scenes2d/scene_fixture.h"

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

inline bool IsGrey(uint32_t p) { return Red(p) == Green(p) && Green(p) == Blue(p); }
