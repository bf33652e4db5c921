// ScrollBlit and StretchBlit: moving and scaled sprites, clamped into the frame.
#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "framework/cpu_dispatch.h"
#include "framework/numeric.h"
#include "raster/blend.h"
#include "raster/raster_target.h"

namespace {

// The process-wide scroll position shared by every RasterTarget's ScrollBlit.
struct ScrollPosition {
  int x = 0;
  int y = 0;
};
ScrollPosition gScroll;

// Picks the blend of ScrollBlit's flags: the first set bit of copy, add, average, mix.
int ScrollBlendMode(int flags) {
  for (int mode : {kBlendCopy, kBlendAdd, kBlendAverage, kBlendMix})
    if (flags & mode) return mode;
  return 0;
}

}  // namespace

void RasterTarget::ScrollBlit(int x0, int y0, int dy, int transparent, int flags, int alpha,
                              int w, int h) {
  if (w < 0 || w > kFrameWidth || h < 0 || h > kFrameHeight) return;
  if (!scrollLatched) {
    gScroll.x = x0;
    gScroll.y = y0;
    scrollLatched = 1;
  }
  // The position moves in every call; it wraps (two's complement) instead of overflowing.
  const uint32_t moved = (flags & 0x100) ? uint32_t(gScroll.y) - uint32_t(dy)
                                         : uint32_t(gScroll.y) + uint32_t(dy);
  gScroll.y = moved <= 0x7FFFFFFFu ? int(moved) : -int(~moved) - 1;

  const int64_t top = gScroll.y;
  const int64_t skip = top < 0 ? -top : 0;  // picture rows cut off at the top
  const int64_t startRow = top < 0 ? 0 : top;
  int64_t count = int64_t(h) - skip;
  if (startRow + count > kFrameHeight) count = kFrameHeight - startRow;
  if (count <= 0) return;

  const int mode = ScrollBlendMode(flags);
  const uint32_t key = uint32_t(transparent);
  const int64_t left = gScroll.x;
  // Picture columns left of the frame pile into its column 0 and those right of it into
  // column 319, in picture order; the columns between go one to one, as a sprite row.
  const int inFirst = int(std::clamp<int64_t>(-left, 0, w));               // column 0
  const int inEnd = int(std::clamp<int64_t>(kFrameWidth - left, 0, w));  // past column 319
  RunKernel([&] {
    WithBlend(mode, alpha, [&](auto blend) {
      for (int64_t r = skip; r < skip + count; ++r) {
        const uint32_t* src = source + r * w;
        uint32_t* row = target + rows[int(startRow + (r - skip))];
        for (int j = 0; j < inFirst; ++j) {
          if (src[j] != key) row[0] = blend(src[j], row[0]);
        }
        if (inEnd > inFirst) {
          BlendSpriteRow(row + left + inFirst, src + inFirst, inEnd - inFirst, key, blend);
        }
        for (int j = inEnd; j < w; ++j) {
          if (src[j] != key) row[kFrameWidth - 1] = blend(src[j], row[kFrameWidth - 1]);
        }
      }
    });
  });
}

void RasterTarget::StretchBlit(int x, int y, int transparent, int sw, int sh, int mode, int alpha,
                               int W, int H) {
  if (x < 0 || x > kFrameWidth || y < 0 || y > kFrameHeight) return;
  if (W < 0 || W > kFrameWidth || H <= 0 || H > kFrameHeight) return;
  // A zero width leaves no pixel to read, and a zero step never reaches the picture's end
  // (the clamped frame position never passes the edge): both draw nothing.
  if (W == 0 || (sw & 0xFFFF) == 0 || (sh & 0xFFFF) == 0) return;
  if (!IsSpriteBlend(mode)) return;

  const float stepX = float(sw & 0xFFFF) / float(W);
  const float stepY = float(sh & 0xFFFF) / float(H);
  const uint32_t key = uint32_t(transparent);
  WithBlend(mode, alpha, [&](auto blend) {
    int p = 0, ty = y;
    float fy = 0.0f;
    do {
      if (ty > kFrameHeight) break;
      const uint32_t* src = source + p * W;
      int q = 0, tx = x;
      float fx = 0.0f;
      do {
        if (tx > kFrameWidth) break;
        ClampToFrame(tx, ty);
        const uint32_t s = src[q];
        if (s != key) {
          uint32_t& d = target[rows[ty] + tx];
          d = blend(s, d);
        }
        fx += stepX;
        tx += 1;
        q = RoundNearest(fx);
      } while (q < W);
      fy += stepY;
      ty += 1;
      p = RoundNearest(fy);
    } while (p < H);
  });
}
