// Block grid: ray-cast sky dome and floor plane through the camera, and their block fills.
#include "blockgrid/block_grid.h"

#include <cmath>
#include <cstring>

#include "framework/cpu_dispatch.h"
#include "framework/numeric.h"

#if TESSARIN_AVX2_KERNELS
#include <immintrin.h>
#endif

namespace {

// Walks the grid's rays row by row: P0, P1, P2 are the rays of screen pixels (-160, -120),
// (159, -120) and (-160, 119). The column and row factors are just under 1/41 and 1/31, not
// 1/40 and 1/30: the 41 column steps of a row fall short of P1 - P0, which the walk takes back
// at the end of the row, so the last column looks through screen x ~ 151. The factors and
// the shortfall are deliberate, part of the look the frames are checked against: do not
// correct them to 1/40 and 1/30. All in float.
template <typename Visit>
void WalkRays(const Camera& camera, Visit visit) {
  const float f = camera.focal;
  Vec3 p0, p1, p2;
  TransformPoint(p0, Vec3{-160.0f, -120.0f, f}, camera.viewRotation);
  TransformPoint(p1, Vec3{159.0f, -120.0f, f}, camera.viewRotation);
  TransformPoint(p2, Vec3{-160.0f, 119.0f, f}, camera.viewRotation);
  const Vec3 across = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
  const Vec3 colStep = {across.x * 0.02439f, across.y * 0.02439f, across.z * 0.02439f};
  const Vec3 rowStep = {(p2.x - p0.x) * 0.03225f, (p2.y - p0.y) * 0.03225f,
                        (p2.z - p0.z) * 0.03225f};
  Vec3 d = p0;
  for (int r = 0; r < BlockGrid::kRows; ++r) {
    for (int c = 0; c < BlockGrid::kColumns; ++c) {
      visit(BlockGrid::Index(c, r), d);
      d.x += colStep.x;
      d.y += colStep.y;
      d.z += colStep.z;
    }
    d.x = (d.x - across.x) + rowStep.x;
    d.y = (d.y - across.y) + rowStep.y;
    d.z = (d.z - across.z) + rowStep.z;
  }
}

// RoundNearest (ties to even) taken modulo 2^32, so far floor hits wrap instead of
// saturating. Past the 64-bit range, an infinity or a NaN give -2^31.
int32_t RoundNearestWrapped(float value) {
  const double r = std::nearbyint(static_cast<double>(value));
  if (r >= -9223372036854775808.0 && r < 9223372036854775808.0) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(r)));
  }
  return INT32_MIN;
}

constexpr float kAngleToTexture = 41721.5234375f;  // 131072 (two texture widths) per pi
constexpr int32_t kFloorFarLimit = 1000;           // floor pixels with w at or below stay
constexpr int32_t kSkyFloorSideLimit = 3840;       // u above which floor-side sky rays drop

}  // namespace

BlockGrid::BlockGrid() {
  std::memset(u, 0, sizeof(u));
  std::memset(v, 0, sizeof(v));
  std::memset(w, 0, sizeof(w));
  std::memset(flag, 0, sizeof(flag));
}

int BlockGrid::TraceFloor(Camera camera) {
  const Vec3 e = camera.eye;
  WalkRays(camera, [&](int i, const Vec3& d) {
    if (d.y < 0.0f) {  // pointing away from the plane: u and v keep their last values
      flag[i] = 0;
      w[i] = 0;
      return;
    }
    // d.y = 0 divides by zero; the conversions keep the far values well defined.
    const float s = -e.y / d.y;
    const float hx = e.x + s * d.x;
    const float hz = e.z + s * d.z;
    const float dx = hx - e.x, dz = hz - e.z;
    float nearness = 16776960.0f / (std::sqrt(dx * dx + dz * dz) + 1.0f);  // 256 * 65535
    if (!(nearness >= 0.0f)) nearness = 0.0f;  // NaN from a ray along the plane: as far as can be
    u[i] = static_cast<int32_t>(static_cast<uint32_t>(RoundNearestWrapped(256.0f * hx)) + 1u);
    v[i] = static_cast<int32_t>(static_cast<uint32_t>(RoundNearestWrapped(256.0f * hz)) + 1u);
    w[i] = RoundNearest(nearness) + 1;
    flag[i] = 1;
  });
  return 1;
}

// The sky's two angles cost an acos each, and DrawSky reads a grid point only as a corner of
// a block with a flagged corner: towards the floor most blocks have none. The flags come
// first, from the cosine of u's angle (u > 3840 is an angle past 3840 / kAngleToTexture); the
// angles then only at the points that are read. Points left out keep their old u and v.
int BlockGrid::TraceSky(Camera camera) {
  const Vec3 zAxis = {0.0f, 0.0f, 1.0f};
  // Cosines clear of the edge by 1e-4 (about 45 u either side) decide without the acos.
  static const float kFarCosine = static_cast<float>(std::cos(3840.0 / kAngleToTexture) - 1e-4);
  static const float kNearCosine = static_cast<float>(std::cos(3840.0 / kAngleToTexture) + 1e-4);
  Vec3 rays[kPoints];
  float uCosine[kPoints];  // the cosine of u's angle, where the flags took it (d.y > 0)
  bool uDone[kPoints];
  WalkRays(camera, [&](int i, const Vec3& d) {
    rays[i] = d;
    uDone[i] = false;
    flag[i] = 1;
    if (d.y > 0.0f) {
      const float cosine = CosineBetween(zAxis, Vec3{d.x, 0.0f, d.z});
      uCosine[i] = cosine;
      bool far = cosine < kFarCosine;
      if (!far && cosine <= kNearCosine) {
        // Both angles are unsigned, so the dome mirrors left/right and above/below the horizon.
        u[i] = 1 + Trunc(kAngleToTexture * AngleOfCosine(cosine));
        uDone[i] = true;
        far = u[i] > kSkyFloorSideLimit;
      }
      if (far) flag[i] = 0;
    }
  });
  bool read[kPoints] = {};
  for (int c = 0; c < kBlockColumns; ++c) {
    for (int r = 0; r < kBlockRows; ++r) {
      const int tl = Index(c, r), bl = tl + 1, tr = tl + kRows, br = tr + 1;
      if ((flag[tl] | flag[bl] | flag[tr] | flag[br]) != 0) {
        read[tl] = read[bl] = read[tr] = read[br] = true;
      }
    }
  }
  for (int i = 0; i < kPoints; ++i) {
    if (!read[i]) continue;
    const Vec3& d = rays[i];
    const Vec3 h = {d.x, 0.0f, d.z};
    if (!uDone[i]) {
      const float cosine = d.y > 0.0f ? uCosine[i] : CosineBetween(zAxis, h);
      u[i] = 1 + Trunc(kAngleToTexture * AngleOfCosine(cosine));
    }
    v[i] = 1 + Trunc(kAngleToTexture * AngleBetween(d, h));
  }
  return 1;
}

namespace {

// A block row of DrawSky (floor false) and DrawFloor: the texel at each pixel's (u, v); the
// floor keeps the old pixel where w is at or below the limit.
template <bool floor>
struct TexelRow {
  const uint32_t* texture;
  void operator()(uint32_t* pixel, BlockGrid::BlockRow row) const {
    for (int k = 0; k < 8; ++k) {
      if (!floor || static_cast<int32_t>(row.w) > kFloorFarLimit) {
        pixel[k] = BlockGrid::Texel(texture, row.u, row.v);
      }
      row.u += row.su;
      row.v += row.sv;
      row.w += row.sw;
    }
  }
};

#if TESSARIN_AVX2_KERNELS
// The same row in one step: u, v and w at pixel k are the row's start plus k steps (the same
// wrapping sums), the 8 texels come in one gather. A struct with an AVX2 operator() and no
// lambdas: GCC compiles a lambda for the baseline target even inside an AVX2 function, where
// the intrinsics do not build.
// Lane k: start + k * step, modulo 2^32.
__attribute__((target("avx2"))) inline __m256i LaneWalk(uint32_t start, uint32_t step) {
  return _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(start)),
                          _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                             _mm256_set1_epi32(static_cast<int>(step))));
}

template <bool floor>
struct TexelRowAvx2 {
  const uint32_t* texture;
  __attribute__((target("avx2"))) void operator()(uint32_t* pixel,
                                                  BlockGrid::BlockRow row) const {
    const __m256i pu = LaneWalk(row.u, row.su), pv = LaneWalk(row.v, row.sv);
    const __m256i index =
        _mm256_or_si256(_mm256_and_si256(pv, _mm256_set1_epi32(0xFF00)),
                        _mm256_and_si256(_mm256_srli_epi32(pu, 8), _mm256_set1_epi32(0xFF)));
    const __m256i texels = _mm256_i32gather_epi32(reinterpret_cast<const int*>(texture), index, 4);
    __m256i* out = reinterpret_cast<__m256i*>(pixel);
    if (floor) {
      const __m256i old = _mm256_loadu_si256(out);
      const __m256i near =
          _mm256_cmpgt_epi32(LaneWalk(row.w, row.sw), _mm256_set1_epi32(kFloorFarLimit));
      _mm256_storeu_si256(out, _mm256_blendv_epi8(old, texels, near));
    } else {
      _mm256_storeu_si256(out, texels);
    }
  }
};
#endif

}  // namespace

template <typename PutRow>
void BlockGrid::FillFlaggedBlocks(uint32_t* target, PutRow putRow) const {
  for (int c = 0; c < kBlockColumns; ++c) {
    for (int r = 0; r < kBlockRows; ++r) {
      const int tl = Index(c, r);
      if ((flag[tl] | flag[tl + 1] | flag[tl + kRows] | flag[tl + kRows + 1]) == 0) continue;
      WalkBlockRows(c, r, target, putRow);
    }
  }
}

template <bool floor>
void BlockGrid::FillTexels(const uint32_t* texture, uint32_t* target) const {
#if TESSARIN_AVX2_KERNELS
  RunKernels([&] { FillFlaggedBlocks(target, TexelRow<floor>{texture}); },
             [&] { FillFlaggedBlocks(target, TexelRowAvx2<floor>{texture}); });
#else
  FillFlaggedBlocks(target, TexelRow<floor>{texture});
#endif
}

int BlockGrid::DrawFloor(const uint32_t* texture, uint32_t* target) const {
  if (texture != nullptr && target != nullptr) FillTexels<true>(texture, target);
  return 1;
}

int BlockGrid::DrawSky(const uint32_t* texture, uint32_t* target) const {
  if (texture != nullptr && target != nullptr) FillTexels<false>(texture, target);
  return 1;
}
