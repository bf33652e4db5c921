// Rotozoom: the turned, zoomed and tiled texture, mixed into the frame row by row.
#include "scenes/rotozoom.h"

#include "engine3d/math3d.h"
#include "framework/cpu_dispatch.h"
#include "framework/numeric.h"
#include "raster/blend.h"

namespace {

// out[x] = BlendMix(texel[x], out[x], weight) along a row, in a loop the compiler vectorises.
void MixRow(const uint32_t* __restrict texel, uint32_t* __restrict out, uint32_t weight) {
  for (int x = 0; x < kFrameWidth; ++x) out[x] = BlendMix(texel[x], out[x], weight);
}

}  // namespace

// Each row first walks its texture positions (a chain of double additions, one column after
// the other) and reads the texels, then mixes the whole row into the frame.
TESSARIN_CLONE_AVX2 void Rotozoom(float angle, const uint32_t* texture, uint32_t* target,
                                  int zoom, int cx, int cy, int trail, const RowTable& rows) {
  const float theta = 2.0f * angle;
  const double s = TableSin(theta);
  const double c = TableCos(theta);
  const double k = zoom;
  const double stepU = k * c;  // per column: u += K * c, v -= K * s
  const double stepV = k * s;
  const uint32_t textureWeight = 255 - (uint32_t(trail) & 0xFF);
  uint32_t texel[kFrameWidth];
  for (int y = -kFrameHeight / 2; y < kFrameHeight / 2; ++y) {
    // Texture position of column -1; each column steps first, then samples.
    double u = k * (y * s - 160.0 * c) + cx;
    double v = k * (y * c + 160.0 * s) + cy;
    for (int x = 0; x < kFrameWidth; ++x) {
      u += stepU;
      v -= stepV;
      // The AND works on the two's-complement value, so negative positions wrap too.
      texel[x] = texture[(RoundNearest(v) & 255) * 256 + (RoundNearest(u) & 255)];
    }
    MixRow(texel, target + rows[y + kFrameHeight / 2], textureWeight);
  }
}
