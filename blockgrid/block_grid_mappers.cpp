// Block grid flight mappers: a floor with a ceiling and a tunnel, traced per grid corner in
// double precision and filled with a distance shade.
#include <cmath>

#include "blockgrid/block_grid.h"
#include "framework/cpu_dispatch.h"
#include "framework/numeric.h"
#include "raster/blend.h"

#if TESSARIN_AVX2_KERNELS
#include <immintrin.h>
#endif
#if TESSARIN_WASM_SIMD
#include <wasm_simd128.h>
#endif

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
// and blue get it added modulo 65536; every channel is then limited to 255. The plain fill's
// (the SIMD kernels do the same lane by lane): a WebAssembly build with SIMD never calls it.
[[maybe_unused]] uint32_t ShadedTexel(uint32_t texel, int32_t w) {
  const uint32_t sh = static_cast<uint32_t>(w >> 8) & 0xFFFFu;
  const uint32_t red = sh < 255u ? sh : 255u;
  uint32_t green = (((texel >> 8) & 0xFFu) + sh) & 0xFFFFu;
  uint32_t blue = ((texel & 0xFFu) + sh) & 0xFFFFu;
  if (green > 255u) green = 255u;
  if (blue > 255u) blue = 255u;
  return (red << 16) | (green << 8) | blue;
}

}  // namespace

namespace {

// The rays (X, Y, focal) of the grid corners (X = 8c - 160, Y = 8r - 120), turned by `angle`
// about the vertical axis: visit(index, p, q, Y) with p = X cos + focal sin across the view
// and q = focal cos - X sin along it.
template <typename Visit>
void WalkTurnedRays(float angle, double focal, Visit visit) {
  const double s = TableSin(angle), c = TableCos(angle);
  for (int gc = 0; gc < BlockGrid::kColumns; ++gc) {
    const double x = 8 * gc - 160;
    const double p = x * c + focal * s;
    const double q = focal * c - x * s;
    for (int gr = 0; gr < BlockGrid::kRows; ++gr) {
      visit(BlockGrid::Index(gc, gr), p, q, static_cast<double>(8 * gr - 120));
    }
  }
}

}  // namespace

int BlockGrid::TracePlane(float scroll, float angle) {
  const int32_t a = ScrollOffset(scroll);
  const double s = TableSin(angle), c = TableCos(angle);
  // The turned ray, rolled about the viewing axis. D = 0 is the horizon: the conversions
  // give -2^31.
  WalkTurnedRays(angle, 800.0, [&](int i, double p, double q, double y) {
    const double d = y * c - s * p;
    const double e = y * s + c * p;
    const double f = d > 0.0 ? 800.0 : -800.0;
    const int32_t t = Trunc(q / d * f);
    const int32_t n = Trunc(e / d * f);
    u[i] = WrappedAdd(t, a);
    v[i] = n;
    w[i] = WrappedAbs(t);
    flag[i] = d > 0.0 ? 1 : 0;
  });
  return 1;
}

int BlockGrid::TraceTunnel(float scroll, float angle) {
  const int32_t a = ScrollOffset(scroll);
  WalkTurnedRays(angle, 320.0, [&](int i, double p, double q, double y) {
    const double radius = std::sqrt(p * p + y * y);
    const int32_t depth = Trunc(30.0 * q / radius * 256.0);
    // 0.3183099524062959 = 1 / 3.141592: 512 texels per half turn, in 8.8.
    u[i] = Trunc(std::atan2(y, p) * 512.0 * 0.3183099524062959 * 256.0);
    v[i] = WrappedAdd(depth, a);
    w[i] = WrappedAbs(depth);
  });
  return 1;
}

namespace {

// How a fill puts its shaded texel into the frame: in place of the old pixel, as the
// plane's trail (BlendMix with kTrailWeight of the old pixel) or as the tunnel's average.
enum BlockMix { kMixReplace, kMixTrail, kMixAverage };

template <int kMix>
inline uint32_t MixShaded(uint32_t old, uint32_t shaded) {
  if (kMix == kMixTrail) return BlendMix(old, shaded, kTrailWeight);
  if (kMix == kMixAverage) return BlendAverage(shaded, old);
  return shaded;
}

// Mixes n shaded pixels of a SIMD kernel into the frame. The loop is kept rolled so that
// it vectorises as a loop, in the kernel's own instruction set.
template <int kMix, int n>
inline void MixShadedRow(uint32_t* __restrict pixel, const uint32_t* __restrict shaded) {
#pragma GCC unroll 1
  for (int k = 0; k < n; ++k) pixel[k] = MixShaded<kMix>(pixel[k], shaded[k]);
}

// Gathers a block row's texels, then shades (and blends) the 8 pixels in a loop without
// lookups. MixShaded gives the new pixel. Pixel k's coordinates are the left pixel's
// plus k steps (the same wrapped sums as stepping k times), and both loops are kept rolled,
// so that the compiler vectorises them as loops.
template <int kMix>
void ShadeBlockRow(const uint32_t* texture, uint32_t* __restrict pixel, BlockGrid::BlockRow row) {
  uint32_t texel[8];
#pragma GCC unroll 1
  for (uint32_t k = 0; k < 8; ++k) {
    texel[k] = BlockGrid::Texel(texture, row.u + k * row.su, row.v + k * row.sv);
  }
#pragma GCC unroll 1
  for (uint32_t k = 0; k < 8; ++k) {
    pixel[k] = MixShaded<kMix>(pixel[k],
                               ShadedTexel(texel[k], static_cast<int32_t>(row.w + k * row.sw)));
  }
}

// The blocks of DrawPlane and DrawTunnel: shade(c, r, texture) for each, with front where
// the block's top-left flag is 1, else back; a null texture skips the block. Blocks are
// disjoint, so any order gives the same frame: block rows top to bottom walk the frame in
// memory order, each cache line loaded once.
template <typename Shade>
void ShadeBlocks(const BlockGrid& g, const uint32_t* front, const uint32_t* back, Shade shade) {
  for (int r = 0; r < BlockGrid::kBlockRows; ++r) {
    for (int c = 0; c < BlockGrid::kBlockColumns; ++c) {
      const uint32_t* texture = g.flag[BlockGrid::Index(c, r)] == 1 ? front : back;
      if (texture != nullptr) shade(c, r, texture);
    }
  }
}

// A block, plain: row by row along the edge walk.
template <int kMix>
struct ShadedBlock {
  const BlockGrid& g;
  uint32_t* target;
  void operator()(int c, int r, const uint32_t* texture) const {
    g.WalkBlockRows(c, r, target, [texture](uint32_t* pixel, BlockGrid::BlockRow row) {
      ShadeBlockRow<kMix>(texture, pixel, row);
    });
  }
};

#if TESSARIN_AVX2_KERNELS
// Lane m: top + m * ((bottom - top) >> 3), the value the edge walk reaches at row m.
__attribute__((target("avx2"))) inline __m256i EdgeRows(int32_t top, int32_t bottom) {
  const int32_t step = static_cast<int32_t>(static_cast<uint32_t>(bottom) -
                                            static_cast<uint32_t>(top)) >> 3;
  return _mm256_add_epi32(_mm256_set1_epi32(top),
                          _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                             _mm256_set1_epi32(step)));
}

// A byte shuffle within each 32-bit lane, the same in all 8: byte k of a lane takes its
// byte bk, or 0 where bk is -1.
__attribute__((target("avx2"))) inline __m256i LaneBytes(int b0, int b1, int b2, int b3) {
  const auto at = [](int pick, int lane) {
    return static_cast<char>(pick < 0 ? -1 : 4 * lane + pick);
  };
  return _mm256_setr_epi8(at(b0, 0), at(b1, 0), at(b2, 0), at(b3, 0), at(b0, 1), at(b1, 1),
                          at(b2, 1), at(b3, 1), at(b0, 2), at(b1, 2), at(b2, 2), at(b3, 2),
                          at(b0, 3), at(b1, 3), at(b2, 3), at(b3, 3), at(b0, 0), at(b1, 0),
                          at(b2, 0), at(b3, 0), at(b0, 1), at(b1, 1), at(b2, 1), at(b3, 1),
                          at(b0, 2), at(b1, 2), at(b2, 2), at(b3, 2), at(b0, 3), at(b1, 3),
                          at(b2, 3), at(b3, 3));
}

// ShadedTexel of the texels at (u, v), lane by lane. The shade (bits 8..23 of w) goes into
// both 16-bit halves of a lane, blue and green into one half each: 16-bit sums wrap modulo
// 65536 and an unsigned minimum limits them to 255, as ShadedTexel does.
__attribute__((target("avx2"))) inline __m256i ShadedTexels(const uint32_t* texture, __m256i u,
                                                            __m256i v, __m256i w) {
  const __m256i index = _mm256_or_si256(_mm256_and_si256(v, _mm256_set1_epi32(0xFF00)),
                                        _mm256_shuffle_epi8(u, LaneBytes(1, -1, -1, -1)));
  const __m256i texel = _mm256_i32gather_epi32(reinterpret_cast<const int*>(texture), index, 4);
  const __m256i limit = _mm256_set1_epi16(255);
  const __m256i shade = _mm256_shuffle_epi8(w, LaneBytes(1, 2, 1, 2));
  const __m256i blueGreen = _mm256_min_epu16(
      _mm256_add_epi16(_mm256_shuffle_epi8(texel, LaneBytes(0, -1, 1, -1)), shade), limit);
  const __m256i red = _mm256_min_epu16(shade, limit);
  // Bytes (blue, red, green, red), then (blue, green, red, 0).
  return _mm256_shuffle_epi8(_mm256_or_si256(blueGreen, _mm256_slli_epi32(red, 8)),
                             LaneBytes(0, 2, 1, -1));
}

// Rows of the 8 x 8 block from its columns: lane m of a[k] goes to lane k of a[m].
__attribute__((target("avx2"))) inline void Transpose8(__m256i a[8]) {
  __m256i t[8], q[8];
  for (int i = 0; i < 8; i += 2) {
    t[i] = _mm256_unpacklo_epi32(a[i], a[i + 1]);
    t[i + 1] = _mm256_unpackhi_epi32(a[i], a[i + 1]);
  }
  for (int i = 0; i < 8; i += 4) {
    q[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
    q[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
    q[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
    q[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
  }
  for (int i = 0; i < 4; ++i) {
    a[i] = _mm256_permute2x128_si256(q[i], q[i + 4], 0x20);
    a[i + 4] = _mm256_permute2x128_si256(q[i], q[i + 4], 0x31);
  }
}

// A block with its 8 rows as the lanes of one vector: lane m walks row m's pixels (each
// step the same wrapped sum as the scalar walk), one column of the block per step; the 8
// columns are then turned into rows, mixed with the frame and stored. A struct with an AVX2
// operator() rather than a lambda: GCC compiles a lambda for the baseline target even
// inside an AVX2 function, where the intrinsics do not build.
template <int kMix>
struct ShadedBlockAvx2 {
  const BlockGrid& g;
  uint32_t* target;
  __attribute__((target("avx2"))) void operator()(int c, int r, const uint32_t* texture) const {
    const int32_t* rowStart = g.rows.entry + 8 * r;
    const int tl = BlockGrid::Index(c, r), bl = tl + 1;
    const int tr = tl + BlockGrid::kRows, br = tr + 1;
    __m256i u = EdgeRows(g.u[tl], g.u[bl]);
    __m256i v = EdgeRows(g.v[tl], g.v[bl]);
    __m256i w = EdgeRows(g.w[tl], g.w[bl]);
    const __m256i su = _mm256_srai_epi32(_mm256_sub_epi32(EdgeRows(g.u[tr], g.u[br]), u), 3);
    const __m256i sv = _mm256_srai_epi32(_mm256_sub_epi32(EdgeRows(g.v[tr], g.v[br]), v), 3);
    const __m256i sw = _mm256_srai_epi32(_mm256_sub_epi32(EdgeRows(g.w[tr], g.w[br]), w), 3);
    __m256i block[8];
    for (int k = 0; k < 8; ++k) {
      block[k] = ShadedTexels(texture, u, v, w);
      u = _mm256_add_epi32(u, su);
      v = _mm256_add_epi32(v, sv);
      w = _mm256_add_epi32(w, sw);
    }
    Transpose8(block);
    for (int m = 0; m < 8; ++m) {
      uint32_t* pixel = target + rowStart[m] + 8 * c;
      if (kMix == kMixReplace) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixel), block[m]);
      } else {
        alignas(32) uint32_t shaded[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(shaded), block[m]);
        MixShadedRow<kMix, 8>(pixel, shaded);
      }
    }
  }
};
#endif

#if TESSARIN_WASM_SIMD
// The 8 rows of a block edge as two vectors: lane m of lo, hi is row m, 4 + m, each
// top + m * ((bottom - top) >> 3), the value the edge walk reaches there.
struct EdgeRows {
  v128_t lo, hi;
  EdgeRows(int32_t top, int32_t bottom) {
    const int32_t step = static_cast<int32_t>(static_cast<uint32_t>(bottom) -
                                              static_cast<uint32_t>(top)) >> 3;
    const v128_t s = wasm_i32x4_splat(step);
    lo = wasm_i32x4_add(wasm_i32x4_splat(top), wasm_i32x4_mul(wasm_i32x4_make(0, 1, 2, 3), s));
    hi = wasm_i32x4_add(lo, wasm_i32x4_shl(s, 2));
  }
};

// (to - from) >> 3, lane by lane, arithmetic.
inline v128_t StepRows(v128_t to, v128_t from) {
  return wasm_i32x4_shr(wasm_i32x4_sub(to, from), 3);
}

// ShadedTexel of the texels at (u, v), four lanes. texture is the texture's address as a
// wasm32 pointer in every lane, so that each lane's texel address takes one extract; the
// texels are then loaded one by one (no gather). The shade (bits 8..23 of w) goes into both
// 16-bit halves of a lane, blue and green into one half each: 16-bit sums wrap modulo 65536
// and an unsigned minimum limits them to 255, as ShadedTexel does.
inline v128_t ShadedTexels(v128_t texture, v128_t u, v128_t v4, v128_t w) {
  const v128_t zero = wasm_i32x4_splat(0);
  // 4 * ((v & 0xFF00) | ((u >> 8) & 0xFF)), the texel's byte offset; v4 is 4 * v.
  const v128_t offset = wasm_v128_or(wasm_v128_and(v4, wasm_i32x4_splat(0x3FC00)),
                                     wasm_v128_and(wasm_u32x4_shr(u, 6), wasm_i32x4_splat(0x3FC)));
  const v128_t address = wasm_i32x4_add(texture, offset);
  const auto at = [](uint32_t a) { return reinterpret_cast<const uint32_t*>(a); };
  v128_t texel = wasm_v128_load32_zero(at(wasm_u32x4_extract_lane(address, 0)));
  texel = wasm_v128_load32_lane(at(wasm_u32x4_extract_lane(address, 1)), texel, 1);
  texel = wasm_v128_load32_lane(at(wasm_u32x4_extract_lane(address, 2)), texel, 2);
  texel = wasm_v128_load32_lane(at(wasm_u32x4_extract_lane(address, 3)), texel, 3);
  const v128_t limit = wasm_i16x8_splat(255);
  const v128_t shade = wasm_i8x16_shuffle(w, w, 1, 2, 1, 2, 5, 6, 5, 6, 9, 10, 9, 10, 13, 14,
                                          13, 14);
  const v128_t blueGreen = wasm_u16x8_min(
      wasm_i16x8_add(wasm_i8x16_shuffle(texel, zero, 0, 16, 1, 16, 4, 16, 5, 16, 8, 16, 9, 16,
                                        12, 16, 13, 16),
                     shade),
      limit);
  const v128_t red = wasm_u16x8_min(shade, limit);
  // Bytes (blue, red, green, red), then (blue, green, red, 0).
  return wasm_i8x16_shuffle(wasm_v128_or(blueGreen, wasm_i32x4_shl(red, 8)), zero, 0, 2, 1,
                            16, 4, 6, 5, 16, 8, 10, 9, 16, 12, 14, 13, 16);
}

// 4 x 4 transpose: lane m of a[k] goes to lane k of a[m].
inline void Transpose4(v128_t& a0, v128_t& a1, v128_t& a2, v128_t& a3) {
  const v128_t t0 = wasm_i32x4_shuffle(a0, a1, 0, 4, 1, 5);
  const v128_t t1 = wasm_i32x4_shuffle(a0, a1, 2, 6, 3, 7);
  const v128_t t2 = wasm_i32x4_shuffle(a2, a3, 0, 4, 1, 5);
  const v128_t t3 = wasm_i32x4_shuffle(a2, a3, 2, 6, 3, 7);
  a0 = wasm_i32x4_shuffle(t0, t2, 0, 1, 4, 5);
  a1 = wasm_i32x4_shuffle(t0, t2, 2, 3, 6, 7);
  a2 = wasm_i32x4_shuffle(t1, t3, 0, 1, 4, 5);
  a3 = wasm_i32x4_shuffle(t1, t3, 2, 3, 6, 7);
}

// A block with its 8 rows as the lanes of two vectors: lane m walks row m's pixels (each
// step the same wrapped sum as the scalar walk), one column of the block per step; the
// columns are then turned into rows, mixed with the frame and stored.
template <int kMix>
struct ShadedBlockSimd128 {
  const BlockGrid& g;
  uint32_t* target;
  void operator()(int c, int r, const uint32_t* texture) const {
    const int32_t* rowStart = g.rows.entry + 8 * r;
    const int tl = BlockGrid::Index(c, r), bl = tl + 1;
    const int tr = tl + BlockGrid::kRows, br = tr + 1;
    const EdgeRows lu(g.u[tl], g.u[bl]), lv(g.v[tl], g.v[bl]), lw(g.w[tl], g.w[bl]);
    const EdgeRows ru(g.u[tr], g.u[br]), rv(g.v[tr], g.v[br]), rw(g.w[tr], g.w[br]);
    // v and its steps times 4, which wraps the same way below bit 30.
    v128_t u[2] = {lu.lo, lu.hi}, w[2] = {lw.lo, lw.hi};
    v128_t v[2] = {wasm_i32x4_shl(lv.lo, 2), wasm_i32x4_shl(lv.hi, 2)};
    const v128_t su[2] = {StepRows(ru.lo, lu.lo), StepRows(ru.hi, lu.hi)};
    const v128_t sv[2] = {wasm_i32x4_shl(StepRows(rv.lo, lv.lo), 2),
                          wasm_i32x4_shl(StepRows(rv.hi, lv.hi), 2)};
    const v128_t sw[2] = {StepRows(rw.lo, lw.lo), StepRows(rw.hi, lw.hi)};
    const v128_t base =
        wasm_i32x4_splat(static_cast<int32_t>(reinterpret_cast<uintptr_t>(texture)));
    // Four columns at a time: col[h][k] is column q + k of rows 4h ... 4h + 3, turned into
    // columns q ... q + 3 of row 4h + k.
    for (int q = 0; q < 8; q += 4) {
      v128_t col[2][4];
      for (int k = 0; k < 4; ++k) {
        for (int h = 0; h < 2; ++h) {
          col[h][k] = ShadedTexels(base, u[h], v[h], w[h]);
          u[h] = wasm_i32x4_add(u[h], su[h]);
          v[h] = wasm_i32x4_add(v[h], sv[h]);
          w[h] = wasm_i32x4_add(w[h], sw[h]);
        }
      }
      for (int h = 0; h < 2; ++h) Transpose4(col[h][0], col[h][1], col[h][2], col[h][3]);
      for (int m = 0; m < 8; ++m) {
        uint32_t* pixel = target + rowStart[m] + 8 * c + q;
        if (kMix == kMixReplace) {
          wasm_v128_store(pixel, col[m >> 2][m & 3]);
        } else {
          alignas(16) uint32_t shaded[4];
          wasm_v128_store(shaded, col[m >> 2][m & 3]);
          MixShadedRow<kMix, 4>(pixel, shaded);
        }
      }
    }
  }
};
#endif

// The fill of DrawPlane and DrawTunnel in the instruction set of the build and processor.
template <int kMix>
void DrawShadedBlocks(const BlockGrid& g, const uint32_t* front, const uint32_t* back,
                      uint32_t* target) {
#if TESSARIN_WASM_SIMD
  ShadeBlocks(g, front, back, ShadedBlockSimd128<kMix>{g, target});
#elif TESSARIN_AVX2_KERNELS
  RunKernels([&] { ShadeBlocks(g, front, back, ShadedBlock<kMix>{g, target}); },
             [&] { ShadeBlocks(g, front, back, ShadedBlockAvx2<kMix>{g, target}); });
#else
  ShadeBlocks(g, front, back, ShadedBlock<kMix>{g, target});
#endif
}

}  // namespace

int BlockGrid::DrawPlane(const uint32_t* front, const uint32_t* back, uint32_t* target,
                         int blend) const {
  if (target == nullptr) return 1;
  if (blend == 0) {
    DrawShadedBlocks<kMixReplace>(*this, front, back, target);
  } else {
    DrawShadedBlocks<kMixTrail>(*this, front, back, target);
  }
  return 1;
}

int BlockGrid::DrawTunnel(const uint32_t* texture, uint32_t* target, int blend) const {
  if (texture == nullptr || target == nullptr) return 1;
  if (blend == 0) {
    DrawShadedBlocks<kMixReplace>(*this, texture, texture, target);
  } else {
    DrawShadedBlocks<kMixAverage>(*this, texture, texture, target);
  }
  return 1;
}
