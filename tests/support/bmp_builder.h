// Builds 24-bit BMP files in memory for the tests and the fuzz seeds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace bmp_builder {

inline void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A bottom-up 24-bit file with a 54-byte header; `topDown` holds 0x00RRGGBB pixels, top row
// first. Each stored row is padded with `padByte` to a multiple of 4 bytes.
inline std::vector<uint8_t> Make(int width, int height, const std::vector<uint32_t>& topDown,
                                 uint8_t padByte = 0xAA) {
  const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
  std::vector<uint8_t> b(54 + stride * size_t(height), padByte);
  std::fill(b.begin(), b.begin() + 54, uint8_t(0));
  b[0] = 'B';
  b[1] = 'M';
  PutU32(b, 2, uint32_t(b.size()));
  PutU32(b, 10, 54);
  PutU32(b, 14, 40);
  PutU32(b, 18, uint32_t(width));
  PutU32(b, 22, uint32_t(height));
  b[26] = 1;
  b[28] = 24;
  for (int stored = 0; stored < height; ++stored) {
    const int row = height - 1 - stored;
    for (int x = 0; x < width; ++x) {
      const uint32_t p = topDown[size_t(row) * size_t(width) + size_t(x)];
      uint8_t* out = &b[54 + size_t(stored) * stride + size_t(x) * 3];
      out[0] = uint8_t(p);
      out[1] = uint8_t(p >> 8);
      out[2] = uint8_t(p >> 16);
    }
  }
  return b;
}

}  // namespace bmp_builder
