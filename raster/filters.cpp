// Filter: the six full-screen passes (fades, noise, noise lines, cross-fade, inversion).
#include <cstdint>

#include "framework/cpu_dispatch.h"
#include "raster/blend.h"
#include "raster/random.h"
#include "raster/raster_target.h"

#if TESSARIN_WASM_SIMD
#include <wasm_simd128.h>
#endif

namespace {

#if !TESSARIN_WASM_SIMD
// Adds n to each channel, saturating at 255; top byte 0.
inline uint32_t AddSaturating(uint32_t p, uint32_t n) {
  uint32_t r = ((p >> 16) & 0xFF) + n, g = ((p >> 8) & 0xFF) + n, b = (p & 0xFF) + n;
  if (r > 255) r = 255;
  if (g > 255) g = 255;
  if (b > 255) b = 255;
  return r << 16 | g << 8 | b;
}
#endif

// Maps each channel through a 256-entry table; top byte 0.
void ApplyChannelTable(const RowTable& rows, uint32_t* target, const uint8_t (&table)[256]) {
  for (int y = 0; y < kFrameHeight; ++y) {
    uint32_t* row = target + rows[y];
    for (int x = 0; x < kFrameWidth; ++x) {
      const uint32_t p = row[x];
      row[x] = uint32_t(table[(p >> 16) & 0xFF]) << 16 | uint32_t(table[(p >> 8) & 0xFF]) << 8 |
               table[p & 0xFF];
    }
  }
}

// Draws run kLanes side by side: lane i holds the state i + 1 draws on, and every lane steps
// kLanes draws at a time, which keeps the per-pixel loop free of the one-draw-at-a-time chain.
constexpr int kLanes = 16;
constexpr DemoRandJump kLaneStart[kLanes] = {
    DemoRandAhead(1),  DemoRandAhead(2),  DemoRandAhead(3),  DemoRandAhead(4),
    DemoRandAhead(5),  DemoRandAhead(6),  DemoRandAhead(7),  DemoRandAhead(8),
    DemoRandAhead(9),  DemoRandAhead(10), DemoRandAhead(11), DemoRandAhead(12),
    DemoRandAhead(13), DemoRandAhead(14), DemoRandAhead(15), DemoRandAhead(16)};
constexpr DemoRandJump kLaneStep = DemoRandAhead(kLanes);
static_assert(kFrameWidth % kLanes == 0, "rows are drawn kLanes pixels at a time");

// Adds a fresh draw % divisor to each pixel of row[0, count) in order, as count calls of
// AddSaturating(row[x], DemoRand() % divisor) would; returns the generator's state after them.
// count is a multiple of kLanes.
#if TESSARIN_WASM_SIMD
// Four i32x4 hold the 16 lanes; one saturating byte add puts n on all three channels.
uint32_t AddNoise(uint32_t* row, int count, uint32_t state, const DrawRemainder remainder) {
  v128_t lane[kLanes / 4];
  for (int v = 0; v < kLanes / 4; ++v) {
    const DemoRandJump* j = kLaneStart + 4 * v;
    lane[v] = wasm_u32x4_make(j[0].Apply(state), j[1].Apply(state), j[2].Apply(state),
                              j[3].Apply(state));
  }
  const v128_t step_mul = wasm_i32x4_splat(int32_t(kLaneStep.mul));
  const v128_t step_add = wasm_i32x4_splat(int32_t(kLaneStep.add));
  const v128_t mul = wasm_i32x4_splat(int32_t(remainder.mul));
  const v128_t divisor = wasm_i32x4_splat(int32_t(remainder.divisor));
  const v128_t draw_mask = wasm_i32x4_splat(0x7FFF);
  const v128_t channels = wasm_i32x4_splat(0x010101);
  const v128_t rgb = wasm_i32x4_splat(0xFFFFFF);
  const uint32_t shift = remainder.shift;
  for (int x = 0; x < count; x += kLanes) {
    for (int v = 0; v < kLanes / 4; ++v) {
      const v128_t draw = wasm_v128_and(wasm_u32x4_shr(lane[v], 16), draw_mask);
      const v128_t quotient = wasm_u32x4_shr(wasm_i32x4_mul(draw, mul), shift);
      const v128_t n = wasm_i32x4_sub(draw, wasm_i32x4_mul(quotient, divisor));
      uint32_t* p = row + x + 4 * v;
      const v128_t sum = wasm_u8x16_add_sat(wasm_v128_load(p), wasm_i32x4_mul(n, channels));
      wasm_v128_store(p, wasm_v128_and(sum, rgb));
      lane[v] = wasm_i32x4_add(wasm_i32x4_mul(lane[v], step_mul), step_add);
    }
    state = kLaneStep.Apply(state);
  }
  return state;
}
#else
uint32_t AddNoiseLanes(uint32_t* row, int count, uint32_t state, const DrawRemainder remainder) {
  uint32_t lane[kLanes];
  for (int i = 0; i < kLanes; ++i) lane[i] = kLaneStart[i].Apply(state);
  for (int x = 0; x < count; x += kLanes) {
    for (int i = 0; i < kLanes; ++i)
      row[x + i] = AddSaturating(row[x + i], remainder.Of(DemoRandOutput(lane[i])));
    state = lane[kLanes - 1];
    for (int i = 0; i < kLanes; ++i) lane[i] = kLaneStep.Apply(lane[i]);
  }
  return state;
}

uint32_t AddNoise(uint32_t* row, int count, uint32_t state, const DrawRemainder remainder) {
  return RunKernel([&] { return AddNoiseLanes(row, count, state, remainder); });
}
#endif

}  // namespace

void RasterTarget::Filter(int level, int kind) {
  const uint32_t L = uint32_t(level) & 0xFF;
  uint8_t table[256];
  switch (kind) {
    case kFilterWhiteFade:  // level 0: white; 255: c -> (255 + 255c) >> 8
      for (uint32_t i = 0; i < 256; ++i) table[i] = uint8_t(((256 - L) * 255 + i * L) >> 8);
      ApplyChannelTable(rows, target, table);
      break;
    case kFilterBlackFade:  // level 0: black; 255: c -> 255c >> 8
      for (uint32_t i = 0; i < 256; ++i) table[i] = uint8_t((i * L) >> 8);
      ApplyChannelTable(rows, target, table);
      break;
    case kFilterNoise: {  // one draw per pixel, the same n on all three channels
      const DrawRemainder remainder(L + 1);
      uint32_t state = DemoRandState();
      for (int y = 0; y < kFrameHeight; ++y)
        state = AddNoise(target + rows[y], kFrameWidth, state, remainder);
      SetDemoRandState(state);
      break;
    }
    case kFilterNoiseLines: {  // every step-th row picks a random row and brightens it
      if (L == 0) break;
      const int step = kFrameHeight / int(L);
      if (step == 0) break;
      for (int y = 0; y < kFrameHeight; ++y) {
        if (y % step != 0) continue;
        uint32_t* row = target + rows[(y + DemoRand() % kFrameHeight) % kFrameHeight];
        SetDemoRandState(AddNoise(row, kFrameWidth, DemoRandState(), DrawRemainder(129)));
      }
      break;
    }
    case kFilterCrossFade:  // second weighted by L, target by 255 - L
      for (int y = 0; y < kFrameHeight; ++y) {
        uint32_t* row = target + rows[y];
        const uint32_t* other = second + rows[y];
        for (int x = 0; x < kFrameWidth; ++x) row[x] = BlendMix(other[x], row[x], L);
      }
      break;
    case kFilterInvertSecond:
      for (int y = 0; y < kFrameHeight; ++y) {
        uint32_t* row = target + rows[y];
        const uint32_t* other = second + rows[y];
        for (int x = 0; x < kFrameWidth; ++x) row[x] = 0xFFFFFFu - (other[x] & 0xFFFFFFu);
      }
      break;
    default:
      break;
  }
}
