// The process-wide generator: start state, sequence and state access.
#include <gtest/gtest.h>

#include "raster/random.h"

namespace {
// Read during static initialisation, before any test has drawn.
const uint32_t kStateAtStart = DemoRandState();
}  // namespace

TEST(DemoRand, StartsFromStateOneWithTheKnownSequence) {
  EXPECT_EQ(kStateAtStart, 1u);
  // Tests share one generator, so the state is set here and not assumed. The first draw is then
  // (214013 + 2531011) >> 16 = 41.
  SetDemoRandState(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int e : expected) EXPECT_EQ(DemoRand(), e);
}

TEST(DemoRand, StateRoundTripsAndWrapsModulo2To32) {
  SetDemoRandState(0xFFFFFFFFu);
  const int a = DemoRand();
  const uint32_t after = DemoRandState();
  // Unsigned arithmetic wraps by itself: 0xFFFFFFFF acts as -1, so the new state is 2531011 -
  // 214013 = 2316998 and the draw is 35.
  EXPECT_EQ(after, 0xFFFFFFFFu * 214013u + 2531011u);
  EXPECT_EQ(a, int((after >> 16) & 0x7FFF));
  SetDemoRandState(0xFFFFFFFFu);
  EXPECT_EQ(DemoRand(), a);
  for (int i = 0; i < 1000; ++i) {
    const int r = DemoRand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
  }
}

TEST(DemoRand, JumpAheadMatchesSteppingOneDrawAtATime) {
  for (uint32_t start : {0u, 1u, 0x89ABCDEFu, 0xFFFFFFFFu}) {
    uint32_t state = start;
    for (int steps = 0; steps <= 40; ++steps) {
      // Compared before `state` is stepped, so 0 steps must return the start state unchanged.
      ASSERT_EQ(DemoRandAhead(steps).Apply(start), state) << start << " " << steps;
      state = state * 214013u + 2531011u;
    }
  }
}

// Exhaustive over the generator's whole output range and every divisor a level's low 8 bits plus 1
// can give.
TEST(DemoRand, DrawRemainderIsExactForEveryDrawAndDivisor) {
  for (uint32_t d = 1; d <= 256; ++d) {
    const DrawRemainder remainder(d);
    for (uint32_t draw = 0; draw <= 32767; ++draw)
      ASSERT_EQ(remainder.Of(draw), draw % d) << "draw " << draw << " divisor " << d;
  }
}
