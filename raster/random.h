// The process-wide random generator every filter and scene draws from: a linear congruential
// generator, state <- state * 214013 + 2531011 (mod 2^32), result (state >> 16) & 0x7FFF.
// The state is 1 at program start and never reseeded; the order of draws is part of what
// each effect draws. Demo thread only.
#pragma once

#include <cstdint>

int DemoRand();  // 0 ... 32767

// For tests and the capture tool: read or restore the generator's state.
uint32_t DemoRandState();
void SetDemoRandState(uint32_t state);

constexpr uint32_t kDemoRandMul = 214013u, kDemoRandAdd = 2531011u;

inline uint32_t DemoRandOutput(uint32_t state) { return (state >> 16) & 0x7FFF; }

// `steps` steps of the generator as one affine map, state -> mul * state + add (mod 2^32),
// so that loops can run several draws side by side and still give the same sequence.
struct DemoRandJump {
  uint32_t mul, add;
  uint32_t Apply(uint32_t state) const { return mul * state + add; }
};

constexpr DemoRandJump DemoRandAhead(int steps) {
  DemoRandJump j{1, 0};
  for (int i = 0; i < steps; ++i) j = {j.mul * kDemoRandMul, j.add * kDemoRandMul + kDemoRandAdd};
  return j;
}

// draw % divisor for a draw 0 ... 32767 and a divisor 1 ... 256, by a multiply and a shift:
// with 2^l >= divisor, mul = ceil(2^(15 + l) / divisor) gives the exact quotient of every
// 15-bit draw, and draw * mul stays below 2^31.
struct DrawRemainder {
  uint32_t divisor, mul, shift;

  explicit DrawRemainder(uint32_t d) : divisor(d), mul(0), shift(15) {
    while ((1u << (shift - 15)) < d) ++shift;
    mul = uint32_t(((uint64_t(1) << shift) + d - 1) / d);
  }
  uint32_t Of(uint32_t draw) const { return draw - ((draw * mul) >> shift) * divisor; }
};
