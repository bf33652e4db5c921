// Whole-factor nearest-neighbour scaling of the frame into a bigger picture, and back.
#include "framework/platform/frame_scale.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "framework/frame_format.h"

FramePlacement PlaceFrame(int w, int h) {
  FramePlacement at;
  at.scale = std::max(1, std::min(w / kFrameWidth, h / kFrameHeight));
  at.left = (w - kFrameWidth * at.scale) / 2;
  at.top = (h - kFrameHeight * at.scale) / 2;
  return at;
}

namespace {

// Writes `count` frame pixels from `in`, each `scale` times, to `out`.
void ScaleSpan(const uint32_t* in, uint32_t* out, int count, int scale) {
  if (scale == 1) {
    std::memcpy(out, in, static_cast<size_t>(count) * sizeof(uint32_t));
    return;
  }
  int x = 0;
#if defined(__SSE2__)
  if (scale == 2) {
    // The usual window: four pixels a step, each written twice (the scalar loop below takes
    // more than twice as long, and this runs every frame).
    for (; x + 4 <= count; x += 4) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x), _mm_unpacklo_epi32(v, v));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x + 4), _mm_unpackhi_epi32(v, v));
    }
  }
#endif
  for (uint32_t* p = out + x * scale; x < count; ++x) {
    for (int k = 0; k < scale; ++k) *p++ = in[x];
  }
}

}  // namespace

void ScaleInto(const uint32_t* frame, uint8_t* to, int pitch, int w, int h, FramePlacement at) {
  const int scale = at.scale;
  const int shownW = kFrameWidth * scale, shownH = kFrameHeight * scale;
  const size_t rowBytes = static_cast<size_t>(w) * sizeof(uint32_t);
  for (int y = 0; y < h; ++y) {
    uint32_t* out = reinterpret_cast<uint32_t*>(to + static_cast<size_t>(y) * pitch);
    const int fy = y - at.top;
    if (fy < 0 || fy >= shownH) {
      std::memset(out, 0, rowBytes);
      continue;
    }
    if (fy % scale != 0) {  // a repeat of the row above
      std::memcpy(out, to + static_cast<size_t>(y - 1) * pitch, rowBytes);
      continue;
    }
    std::memset(out, 0, static_cast<size_t>(at.left) * sizeof(uint32_t));
    ScaleSpan(frame + static_cast<size_t>(fy / scale) * kFrameWidth, out + at.left, kFrameWidth, scale);
    std::memset(out + at.left + shownW, 0, static_cast<size_t>(w - at.left - shownW) * sizeof(uint32_t));
  }
}

void ReadBack(const uint8_t* from, int pitch, FramePlacement at, uint32_t* frame) {
  for (int y = 0; y < kFrameHeight; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(
        from + static_cast<size_t>(at.top + y * at.scale) * pitch);
    for (int x = 0; x < kFrameWidth; ++x) {
      frame[static_cast<size_t>(y) * kFrameWidth + x] = row[at.left + x * at.scale];
    }
  }
}
