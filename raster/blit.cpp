// Blit, CopyFrame and ClampToFrame: whole pictures into the frame, no clipping.
#include <algorithm>
#include <cstring>

#include "framework/cpu_dispatch.h"
#include "raster/blend.h"
#include "raster/raster_target.h"

void ClampToFrame(int& x, int& y) {
  if (x < 0) x = 0;
  if (x >= kFrameWidth) x = kFrameWidth - 1;
  if (y < 0) y = 0;
  if (y >= kFrameHeight) y = kFrameHeight - 1;
}

void RasterTarget::Blit(int x, int y, int transparent, int mode, int alpha, int w, int h) {
  if (x < 0 || x > kFrameWidth || y < 0 || y > kFrameHeight) return;
  if (w < 0 || w > kFrameWidth || h <= 0 || h > kFrameHeight) return;
  const uint32_t key = uint32_t(transparent);
  // Rows past the bottom, and the part of the last row that would wrap past the frame's
  // end, fall outside the 76 800 pixels and are dropped; the wrap into the next row stays.
  const int visibleRows = std::min(h, kFrameHeight - y);
  RunKernel([&] {
    WithBlend(mode, alpha, [&](auto blend) {
      const uint32_t* src = source;
      for (int i = 0; i < visibleRows; ++i, src += w) {
        const int start = rows[y + i] + x;
        BlendSpriteRow(target + start, src, std::min(w, kFramePixels - start), key, blend);
      }
    });
  });
}

void RasterTarget::CopyFrame() {
  if (target != second) std::memcpy(target, second, kFrameBytes);
}
