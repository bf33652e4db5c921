// The frame every drawing operation writes: 320 x 240 pixels of 32 bits, 0x00RRGGBB
// (blue in the lowest byte), rows top to bottom without gaps. The top byte is never shown.
#pragma once

#include <cstdint>

constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 240;
constexpr int kFramePixels = kFrameWidth * kFrameHeight;  // 76 800
constexpr int kFrameBytes = kFramePixels * 4;              // 307 200

// Start index of every frame row: entry y is y * 320. Drawing code addresses pixel (x, y)
// as rows[y] + x, never by multiplying.
struct RowTable {
  int32_t entry[kFrameHeight];

  RowTable() {
    for (int y = 0; y < kFrameHeight; ++y) entry[y] = y * kFrameWidth;
  }
  int32_t operator[](int y) const { return entry[y]; }
};
