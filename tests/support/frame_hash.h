// FrameHash: a 64-bit hash of a whole 320 x 240 frame, for comparing runs frame by frame.
// FNV-1a over 64-bit words in four interleaved lanes (fast enough for 2 x 13 000 frames).
#pragma once

#include <cstdint>

#include "framework/frame_format.h"

inline uint64_t FrameHash(const uint32_t* pixels) {
  uint64_t lanes[4] = {14695981039346656037ull, 1, 2, 3};
  for (int i = 0; i < kFramePixels; i += 8) {
    for (int k = 0; k < 4; ++k) {
      const uint64_t word = uint64_t(pixels[i + 2 * k]) << 32 | pixels[i + 2 * k + 1];
      lanes[k] = (lanes[k] ^ word) * 1099511628211ull;
    }
  }
  return lanes[0] ^ (lanes[1] * 3) ^ (lanes[2] * 5) ^ (lanes[3] * 7);
}
