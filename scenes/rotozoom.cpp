// Rotozoom: the turned, zoomed and tiled texture, mixed into the frame row by row.
#include "scenes/rotozoom.h"

#include <cmath>

#include "engine3d/math3d.h"
#include "framework/cpu_dispatch.h"
#include "framework/numeric.h"
#include "raster/blend.h"

#if TESSARIN_WASM_SIMD
#include <wasm_simd128.h>
#endif

namespace {

// out[x] = BlendMix(texel[x], out[x], weight) along a row, in a loop the compiler vectorises.
void MixRow(const uint32_t* __restrict texel, uint32_t* __restrict out, uint32_t weight) {
#if TESSARIN_WASM_SIMD
  // Per channel (texel * weight + out * (255 - weight)) >> 8, which BlendMix computes in
  // 32-bit lanes: the sum is at most 255 * 255, so 16-bit lanes hold it exactly.
  const v128_t a = wasm_i8x16_splat(static_cast<int8_t>(weight));
  const v128_t b = wasm_i8x16_splat(static_cast<int8_t>(255 - weight));
  const v128_t rgb = wasm_i32x4_splat(0xFFFFFF);
  for (int x = 0; x < kFrameWidth; x += 4) {
    const v128_t s = wasm_v128_load(texel + x);
    const v128_t d = wasm_v128_load(out + x);
    const v128_t low = wasm_u16x8_shr(wasm_i16x8_add(wasm_u16x8_extmul_low_u8x16(s, a),
                                                     wasm_u16x8_extmul_low_u8x16(d, b)), 8);
    const v128_t high = wasm_u16x8_shr(wasm_i16x8_add(wasm_u16x8_extmul_high_u8x16(s, a),
                                                      wasm_u16x8_extmul_high_u8x16(d, b)), 8);
    wasm_v128_store(out + x, wasm_v128_and(wasm_u8x16_narrow_i16x8(low, high), rgb));
  }
#else
  for (int x = 0; x < kFrameWidth; ++x) out[x] = BlendMix(texel[x], out[x], weight);
#endif
}

#if TESSARIN_WASM_SIMD
// The texels of rows `row` and `row` + 1 from their starting positions (lane 0 row `row`,
// lane 1 the next): each lane steps the same chain of double additions as the scalar walk.
// Adding 1.5 * 2^52 rounds a position to an integer, to nearest with ties to even, and
// leaves that integer modulo 2^32 in the low word of the sum's bits: RoundNearest's value
// while no position reaches 2^31 (the caller checks). The low bytes of the u and v words
// are then the texel's column and row.
void WalkTwoRows(const uint32_t* texture, v128_t u, v128_t v, double stepU, double stepV,
                 uint32_t* __restrict first, uint32_t* __restrict second) {
  const v128_t du = wasm_f64x2_splat(stepU);
  const v128_t dv = wasm_f64x2_splat(stepV);
  const v128_t round = wasm_f64x2_splat(6755399441055744.0);
  for (int x = 0; x < kFrameWidth; ++x) {
    u = wasm_f64x2_add(u, du);
    v = wasm_f64x2_sub(v, dv);
    // 16-bit lane 0: row `row`'s (v & 255) * 256 + (u & 255); lane 1: the next row's.
    const v128_t index = wasm_i8x16_shuffle(wasm_f64x2_add(u, round), wasm_f64x2_add(v, round),
                                            0, 16, 8, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    first[x] = texture[wasm_u16x8_extract_lane(index, 0)];
    second[x] = texture[wasm_u16x8_extract_lane(index, 1)];
  }
}

// Whether a row's walk from (u, v) stays well inside +-2^31 (false for NaN): the 320 steps
// move it by at most 320 steps and their roundings.
bool WalkFits(double u, double v, double stepU, double stepV) {
  const double reach = 321.0 * (std::fabs(stepU) + std::fabs(stepV));
  return std::fabs(u) + reach < 1073741824.0 && std::fabs(v) + reach < 1073741824.0;
}
#endif

// Each row first walks its texture positions (a chain of double additions, one column after
// the other) and reads the texels, then mixes the whole row into the frame.
void RotozoomRows(float angle, const uint32_t* texture, uint32_t* target, int zoom, int cx,
                  int cy, int trail, const RowTable& rows) {
  const float theta = 2.0f * angle;
  const double s = TableSin(theta);
  const double c = TableCos(theta);
  const double k = zoom;
  const double stepU = k * c;  // per column: u += K * c, v -= K * s
  const double stepV = k * s;
  const uint32_t textureWeight = 255 - (uint32_t(trail) & 0xFF);
  uint32_t texel[kFrameWidth];
  int y = -kFrameHeight / 2;
#if TESSARIN_WASM_SIMD
  // Two rows a step while their walks fit; the rest (none at this zoom) as below.
  uint32_t texelBelow[kFrameWidth];
  for (; y < kFrameHeight / 2; y += 2) {
    const double u0 = k * (y * s - 160.0 * c) + cx, v0 = k * (y * c + 160.0 * s) + cy;
    const double u1 = k * ((y + 1) * s - 160.0 * c) + cx, v1 = k * ((y + 1) * c + 160.0 * s) + cy;
    if (!WalkFits(u0, v0, stepU, stepV) || !WalkFits(u1, v1, stepU, stepV)) break;
    WalkTwoRows(texture, wasm_f64x2_make(u0, u1), wasm_f64x2_make(v0, v1), stepU, stepV, texel,
                texelBelow);
    MixRow(texel, target + rows[y + kFrameHeight / 2], textureWeight);
    MixRow(texelBelow, target + rows[y + 1 + kFrameHeight / 2], textureWeight);
  }
#endif
  for (; y < kFrameHeight / 2; ++y) {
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

}  // namespace

void Rotozoom(float angle, const uint32_t* texture, uint32_t* target, int zoom, int cx, int cy,
              int trail, const RowTable& rows) {
  RunKernel([&] { RotozoomRows(angle, texture, target, zoom, cx, cy, trail, rows); });
}
