// RadialBlur: the displacement table and the in-place feedback zoom blur.
#include "scenes/radial_blur.h"

#include <algorithm>
#include <cstring>

#include "framework/cpu_dispatch.h"
#include "raster/blend.h"

#if TESSARIN_AVX2_KERNELS
#include <immintrin.h>
#endif
#if TESSARIN_WASM_SIMD
#include <wasm_simd128.h>
#endif

namespace {

// The table's index of displacement 0: the centre's own column or row.
constexpr int kTableCentre = 256;
// The table indices of column 0 and row 0 when the centre is the frame's middle (dx, dy 0):
// 256 - 160 and 256 - 120.
constexpr int kColumnZeroIndex = kTableCentre - kFrameWidth / 2;
constexpr int kRowZeroIndex = kTableCentre - kFrameHeight / 2;

}  // namespace

int32_t ScaleEntry(int k, int i) {
  const int j = k + 3;
  const int64_t d = int64_t(i) - kTableCentre;
  const int sign = (d > 0) - (d < 0);
  const int m = (j * j * sign) >> 3;  // arithmetic shift: -9 gives -2, -36 gives -5
  const int64_t magnitude = d < 0 ? -d : d;
  return int32_t((magnitude * m) / -49);  // truncated toward zero
}

RadialBlur::RadialBlur() {
  for (int k = 0; k < kTableRows; ++k) {
    rowStart[k] = k * kTableLength;
    for (int i = 0; i < kTableLength; ++i) scaleTable[rowStart[k] + i] = ScaleEntry(k, i);
  }
}

void RadialBlur::Reset(const uint32_t* picture) {
  source = picture;
  memcpy(work, picture, sizeof work);
}

namespace {

// One output pixel from its four samples p0..p3 and the picture's pixel.
template <bool kDim>
inline uint32_t BlurPixel(uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t picture) {
  // Red and blue sum in one word, green in another; each sum is at most 1020 (10 bits).
  const uint32_t redBlue =
      (p0 & 0xFF00FFu) + (p1 & 0xFF00FFu) + (p2 & 0xFF00FFu) + (p3 & 0xFF00FFu);
  const uint32_t green = (p0 & 0xFF00u) + (p1 & 0xFF00u) + (p2 & 0xFF00u) + (p3 & 0xFF00u);
  const uint32_t average = ((redBlue >> 2) & 0xFF00FFu) | ((green >> 2) & 0xFF00u);
  // The larger as a whole number: red decides first, then green, then blue.
  uint32_t m = std::max(average, picture);
  if (kDim) m = BlendTint(m, 0);  // red, green * 3/4, blue * 7/8, each rounded down
  return m;
}

#if TESSARIN_WASM_SIMD
// BlurPixel for four pixels, one a lane.
template <bool kDim>
inline v128_t BlurPixels(v128_t p0, v128_t p1, v128_t p2, v128_t p3, v128_t picture) {
  const v128_t redBlueMask = wasm_i32x4_splat(0xFF00FF);
  const v128_t greenMask = wasm_i32x4_splat(0xFF00);
  const v128_t redBlue = wasm_i32x4_add(
      wasm_i32x4_add(wasm_v128_and(p0, redBlueMask), wasm_v128_and(p1, redBlueMask)),
      wasm_i32x4_add(wasm_v128_and(p2, redBlueMask), wasm_v128_and(p3, redBlueMask)));
  const v128_t green = wasm_i32x4_add(
      wasm_i32x4_add(wasm_v128_and(p0, greenMask), wasm_v128_and(p1, greenMask)),
      wasm_i32x4_add(wasm_v128_and(p2, greenMask), wasm_v128_and(p3, greenMask)));
  const v128_t average = wasm_v128_or(wasm_v128_and(wasm_u32x4_shr(redBlue, 2), redBlueMask),
                                      wasm_v128_and(wasm_u32x4_shr(green, 2), greenMask));
  const v128_t m = wasm_u32x4_max(average, picture);
  if (!kDim) return m;
  // BlendTint: x * 192 >> 8 is x * 3 >> 2; each channel is scaled in its own place.
  const v128_t three = wasm_i32x4_splat(3);
  const v128_t red = wasm_v128_and(
      wasm_u32x4_shr(wasm_i32x4_mul(wasm_v128_and(m, wasm_i32x4_splat(0xFF0000)), three), 2),
      wasm_i32x4_splat(0xFF0000));
  const v128_t greenTint = wasm_v128_and(
      wasm_u32x4_shr(wasm_i32x4_mul(wasm_v128_and(m, greenMask), three), 2), greenMask);
  const v128_t blue =
      wasm_u32x4_shr(wasm_i32x4_mul(wasm_v128_and(m, wasm_i32x4_splat(0xFF)), wasm_i32x4_splat(7)), 3);
  return wasm_v128_or(wasm_v128_or(red, greenTint), blue);
}

// The samples s[c[0..3]] in four lanes.
inline v128_t GatherFour(const uint32_t* s, const int32_t* c) {
  v128_t g = wasm_v128_load32_zero(s + c[0]);
  g = wasm_v128_load32_lane(s + c[1], g, 1);
  g = wasm_v128_load32_lane(s + c[2], g, 2);
  return wasm_v128_load32_lane(s + c[3], g, 3);
}
#endif

// The samples row[column[x]] for x in 0 .. n - 1, into out (the WebAssembly build gathers
// in its own loop).
struct GatherRow {
  void operator()(const uint32_t* row, const int32_t* column, uint32_t* out, int n) const {
    for (int x = 0; x < n; ++x) out[x] = row[column[x]];
  }
};

#if TESSARIN_AVX2_KERNELS
// GatherRow eight samples a step. A sample's column rises by 0 or 1 from one pixel to the
// next, so eight in a row lie within eight pixels of the row: one load of those eight (held
// inside the row) and a permute. A step whose columns do not fit goes one by one. A struct
// with an AVX2 operator(): GCC compiles a lambda for the baseline target.
struct GatherRowAvx2 {
  __attribute__((target("avx2"))) void operator()(const uint32_t* row, const int32_t* column,
                                                  uint32_t* out, int n) const {
    const __m256i seven = _mm256_set1_epi32(7);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
      const int first = std::min(column[x], kFrameWidth - 8);
      const __m256i offset =
          _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(column + x)),
                           _mm256_set1_epi32(first));
      const __m256i fits = _mm256_cmpeq_epi32(_mm256_min_epu32(offset, seven), offset);
      if (_mm256_movemask_epi8(fits) == -1) {
        const __m256i near = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_permutevar8x32_epi32(near, offset));
      } else {
        for (int i = x; i < x + 8; ++i) out[i] = row[column[i]];
      }
    }
    for (; x < n; ++x) out[x] = row[column[x]];
  }
};
#endif

}  // namespace

// One frame over all rows. Samples read `work` as it stands, so pixels already written in
// this frame (earlier rows, earlier columns of this row) feed this frame's results.
//
// A row whose samples all lie in other rows reads nothing this row writes, and neither does
// the stretch of a row before its first pixel that samples an earlier column of itself: there
// the samples are gathered first and the pixels then computed in a loop the compiler
// vectorises. The rest of the row goes pixel by pixel, each reading the ones before it.
template <bool kDim, typename Gather>
void RadialBlur::BlurRows([[maybe_unused]] Gather gatherRow) {
  const int32_t* c0 = sampleColumn[0];
  const int32_t* c1 = sampleColumn[1];
  const int32_t* c2 = sampleColumn[2];
  const int32_t* c3 = sampleColumn[3];
  for (int y = 0; y < kFrameHeight; ++y) {
    const uint32_t* s0 = work + sampleRow[0][y];
    const uint32_t* s1 = work + sampleRow[1][y];
    const uint32_t* s2 = work + sampleRow[2][y];
    const uint32_t* s3 = work + sampleRow[3][y];
    const uint32_t* picture = source + rows[y];
    uint32_t* feedback = work + rows[y];
    uint32_t* out = target + rows[y];
    int independent = kFrameWidth;  // pixels 0 .. independent - 1 read nothing of this row's
    for (int k = 0; k < kTableRows; ++k) {
      if (sampleRow[k][y] == rows[y]) independent = std::min(independent, firstBackward[k]);
    }
#if TESSARIN_WASM_SIMD
    // Four pixels a step straight from their samples; the rest of the span one by one below.
    int x = 0;
    for (; x + 4 <= independent; x += 4) {
      const v128_t m = BlurPixels<kDim>(GatherFour(s0, c0 + x), GatherFour(s1, c1 + x),
                                        GatherFour(s2, c2 + x), GatherFour(s3, c3 + x),
                                        wasm_v128_load(picture + x));
      wasm_v128_store(feedback + x, m);
      wasm_v128_store(out + x, m);
    }
    independent = x;
#else
    gatherRow(s0, c0, gathered[0], independent);
    gatherRow(s1, c1, gathered[1], independent);
    gatherRow(s2, c2, gathered[2], independent);
    gatherRow(s3, c3, gathered[3], independent);
    BlurSpan<kDim>(gathered[0], gathered[1], gathered[2], gathered[3], picture, feedback, out,
                   independent);
#endif
    // A sample of this row one column back is the pixel just computed: taken from a
    // register, not read back from the store (that read chained every pixel to the last).
    const bool own0 = s0 == feedback, own1 = s1 == feedback, own2 = s2 == feedback,
               own3 = s3 == feedback;
    uint32_t last = independent > 0 ? feedback[independent - 1] : 0;
    for (int x = independent; x < kFrameWidth; ++x) {
      const uint32_t p0 = own0 && c0[x] == x - 1 ? last : s0[c0[x]];
      const uint32_t p1 = own1 && c1[x] == x - 1 ? last : s1[c1[x]];
      const uint32_t p2 = own2 && c2[x] == x - 1 ? last : s2[c2[x]];
      const uint32_t p3 = own3 && c3[x] == x - 1 ? last : s3[c3[x]];
      last = BlurPixel<kDim>(p0, p1, p2, p3, picture[x]);
      feedback[x] = last;
      out[x] = last;
    }
  }
}

#if !TESSARIN_WASM_SIMD
template <bool kDim>
void RadialBlur::BlurSpan(const uint32_t* __restrict g0, const uint32_t* __restrict g1,
                          const uint32_t* __restrict g2, const uint32_t* __restrict g3,
                          const uint32_t* __restrict picture, uint32_t* __restrict feedback,
                          uint32_t* __restrict out, int n) {
  for (int x = 0; x < n; ++x) {
    const uint32_t m = BlurPixel<kDim>(g0[x], g1[x], g2[x], g3[x], picture[x]);
    feedback[x] = m;
    out[x] = m;
  }
}
#endif

void RadialBlur::Render(int dx, int dy, int dim) {
  // Sample positions for this frame's centre; an index off the table's end takes the value
  // the table's formula gives there, and positions are held inside the frame.
  for (int k = 0; k < kTableRows; ++k) {
    const int32_t* table = scaleTable + rowStart[k];
    for (int x = 0; x < kFrameWidth; ++x) {
      const int i = x + dx + kColumnZeroIndex;
      const int32_t e = (i >= 0 && i < kTableLength) ? table[i] : ScaleEntry(k, i);
      sampleColumn[k][x] = std::clamp(x + e, 0, kFrameWidth - 1);
    }
    firstBackward[k] = kFrameWidth;
    for (int x = kFrameWidth - 1; x >= 0; --x) {
      if (sampleColumn[k][x] < x) firstBackward[k] = x;
    }
    for (int y = 0; y < kFrameHeight; ++y) {
      const int i = y + dy + kRowZeroIndex;
      const int32_t e = (i >= 0 && i < kTableLength) ? table[i] : ScaleEntry(k, i);
      sampleRow[k][y] = rows[std::clamp(y + e, 0, kFrameHeight - 1)];
    }
  }
#if TESSARIN_AVX2_KERNELS
  if (dim) {
    RunKernels([this] { BlurRows<true>(GatherRow{}); },
               [this] { BlurRows<true>(GatherRowAvx2{}); });
  } else {
    RunKernels([this] { BlurRows<false>(GatherRow{}); },
               [this] { BlurRows<false>(GatherRowAvx2{}); });
  }
#else
  if (dim) {
    RunKernel([this] { BlurRows<true>(GatherRow{}); });
  } else {
    RunKernel([this] { BlurRows<false>(GatherRow{}); });
  }
#endif
}
