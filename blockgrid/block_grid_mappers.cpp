// Block grid flight mappers: a floor with a ceiling and a tunnel, traced per grid corner in
// double precision and filled with a distance shade.
#include <cmath>

#include "blockgrid/block_grid.h"
#include "framework/cpu_dispatch.h"
#include "framework/numeric.h"
#include "raster/blend.h"

namespace {

// Absolute value in 32-bit two's complement: |-2^31| stays -2^31.
int32_t WrappedAbs(int32_t n) {
  const uint32_t bits = static_cast<uint32_t>(n);
  return static_cast<int32_t>(n < 0 ? 0u - bits : bits);
}

int32_t WrappedAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Trunc(scroll) * 256, modulo 2^32: 256 units of the flight coordinate per unit of scroll.
int32_t ScrollOffset(float scroll) {
  return static_cast<int32_t>(static_cast<uint32_t>(Trunc(scroll)) << 8);
}

// The texel with the shade sh = (w >> 8) mod 65536 put on: red becomes the shade alone, green
// and blue get it added modulo 65536; every channel is then limited to 255.
uint32_t ShadedTexel(uint32_t texel, int32_t w) {
  const uint32_t sh = static_cast<uint32_t>(w >> 8) & 0xFFFFu;
  const uint32_t red = sh < 255u ? sh : 255u;
  uint32_t green = (((texel >> 8) & 0xFFu) + sh) & 0xFFFFu;
  uint32_t blue = ((texel & 0xFFu) + sh) & 0xFFFFu;
  if (green > 255u) green = 255u;
  if (blue > 255u) blue = 255u;
  return (red << 16) | (green << 8) | blue;
}

}  // namespace

int BlockGrid::TracePlane(float scroll, float angle) {
  const int32_t a = ScrollOffset(scroll);
  const double s = TableSin(angle), c = TableCos(angle);
  for (int gc = 0; gc < kColumns; ++gc) {
    const double x = 8 * gc - 160;
    // The ray (X, Y, 800) turned about the vertical axis ...
    const double p = x * c + 800.0 * s;
    const double q = 800.0 * c - x * s;
    for (int gr = 0; gr < kRows; ++gr) {
      const double y = 8 * gr - 120;
      // ... and rolled about the viewing axis. D = 0 is the horizon: the conversions give -2^31.
      const double d = y * c - s * p;
      const double e = y * s + c * p;
      const double f = d > 0.0 ? 800.0 : -800.0;
      const int32_t t = Trunc(q / d * f);
      const int32_t n = Trunc(e / d * f);
      const int i = Index(gc, gr);
      u[i] = WrappedAdd(t, a);
      v[i] = n;
      w[i] = WrappedAbs(t);
      flag[i] = d > 0.0 ? 1 : 0;
    }
  }
  return 1;
}

int BlockGrid::TraceTunnel(float scroll, float angle) {
  const int32_t a = ScrollOffset(scroll);
  const double s = TableSin(angle), c = TableCos(angle);
  for (int gc = 0; gc < kColumns; ++gc) {
    const double x = 8 * gc - 160;
    const double p = x * c + 320.0 * s;
    const double q = 320.0 * c - x * s;
    for (int gr = 0; gr < kRows; ++gr) {
      const double y = 8 * gr - 120;
      const double radius = std::sqrt(p * p + y * y);
      const int32_t depth = Trunc(30.0 * q / radius * 256.0);
      const int i = Index(gc, gr);
      // 0.3183099524062959 = 1 / 3.141592: 512 texels per half turn, in 8.8.
      u[i] = Trunc(std::atan2(y, p) * 512.0 * 0.3183099524062959 * 256.0);
      v[i] = WrappedAdd(depth, a);
      w[i] = WrappedAbs(depth);
    }
  }
  return 1;
}

// Gathers a block row's texels, then shades (and blends) the 8 pixels in a loop without
// lookups. mix(old, shaded) gives the new pixel. Pixel k's coordinates are the left pixel's
// plus k steps (the same wrapped sums as stepping k times), and both loops are kept rolled,
// so that the compiler vectorises them as loops.
template <typename Mix>
void ShadeBlockRow(const uint32_t* texture, uint32_t* __restrict pixel, BlockGrid::BlockRow row,
                   Mix mix) {
  uint32_t texel[8];
#pragma GCC unroll 1
  for (uint32_t k = 0; k < 8; ++k) {
    texel[k] = BlockGrid::Texel(texture, row.u + k * row.su, row.v + k * row.sv);
  }
#pragma GCC unroll 1
  for (uint32_t k = 0; k < 8; ++k) {
    pixel[k] = mix(pixel[k], ShadedTexel(texel[k], static_cast<int32_t>(row.w + k * row.sw)));
  }
}

TESSARIN_CLONE_AVX2 int BlockGrid::DrawPlane(const uint32_t* front, const uint32_t* back,
                                             uint32_t* target, int blend) const {
  if (target == nullptr) return 1;
  // Blocks are disjoint, so any order gives the same frame: block rows top to bottom walk
  // the frame in memory order, each cache line loaded once.
  for (int r = 0; r < kBlockRows; ++r) {
    for (int c = 0; c < kBlockColumns; ++c) {
      // The top-left corner picks the texture for the whole block.
      const uint32_t* texture = flag[Index(c, r)] == 1 ? front : back;
      if (texture == nullptr) continue;
      if (blend == 0) {
        WalkBlockRows(c, r, target, [texture](uint32_t* pixel, BlockRow row) {
          ShadeBlockRow(texture, pixel, row, [](uint32_t, uint32_t s) { return s; });
        });
      } else {
        WalkBlockRows(c, r, target, [texture](uint32_t* pixel, BlockRow row) {
          ShadeBlockRow(texture, pixel, row,
                        [](uint32_t d, uint32_t s) { return BlendMix(d, s, 192); });  // 3/4 old
        });
      }
    }
  }
  return 1;
}

TESSARIN_CLONE_AVX2 int BlockGrid::DrawTunnel(const uint32_t* texture, uint32_t* target,
                                              int blend) const {
  if (texture == nullptr || target == nullptr) return 1;
  for (int r = 0; r < kBlockRows; ++r) {  // in memory order, as DrawPlane
    for (int c = 0; c < kBlockColumns; ++c) {
      if (blend == 0) {
        WalkBlockRows(c, r, target, [texture](uint32_t* pixel, BlockRow row) {
          ShadeBlockRow(texture, pixel, row, [](uint32_t, uint32_t s) { return s; });
        });
      } else {
        WalkBlockRows(c, r, target, [texture](uint32_t* pixel, BlockRow row) {
          ShadeBlockRow(texture, pixel, row,
                        [](uint32_t d, uint32_t s) { return BlendAverage(s, d); });
        });
      }
    }
  }
  return 1;
}
