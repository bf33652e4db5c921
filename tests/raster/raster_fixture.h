// A RasterTarget over two exactly frame-sized pictures (so a stray index is a sanitizer error).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/frame_format.h"
#include "raster/raster_target.h"

class RasterFixture : public ::testing::Test {
 protected:
  RasterFixture() : frame(kFramePixels, kBackground), other(kFramePixels, 0) {
    rt.target = frame.data();
    rt.second = other.data();
  }
  uint32_t& At(int x, int y) { return frame[size_t(y) * kFrameWidth + size_t(x)]; }
  // Points `source` at a picture kept alive by the fixture.
  void UseSource(std::vector<uint32_t> pixels) {
    picture = std::move(pixels);
    rt.source = picture.data();
  }
  // Pixels that differ from the background.
  int ChangedCount() const {
    int n = 0;
    for (uint32_t p : frame) n += p != kBackground;
    return n;
  }

  static constexpr uint32_t kBackground = 0x00102030;
  std::vector<uint32_t> frame, other, picture;
  RasterTarget rt;
};

// The generator's recurrence, written out independently for predicting draws.
struct ReferenceRand {
  uint32_t state;
  int Next() {
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7FFF);
  }
};
