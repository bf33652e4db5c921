// FrameClock against a fake millisecond source.
#include <gtest/gtest.h>

#include <cstdint>

#include "framework/frame_clock.h"

namespace {

class FrameClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FrameClock::SetMillisecondSource([this] { return now; });
    FrameClock::Reset();
  }
  void TearDown() override {
    FrameClock::SetMillisecondSource({});
    FrameClock::Reset();
  }
  // Latches the start at `start` and returns the ticks `elapsed` milliseconds later.
  int TicksAfter(uint32_t start, uint32_t elapsed) {
    now = start;
    EXPECT_EQ(FrameClock::Ticks(), 0);
    now = start + elapsed;  // unsigned: wraps like the platform timer
    return FrameClock::Ticks();
  }
  uint32_t now = 0;
};

}  // namespace

TEST_F(FrameClockTest, CountsWhole17MillisecondTicks) {
  struct Case {
    uint32_t start, elapsed;
    int ticks;
  } cases[] = {
      {5000, 16, 0},        {5000, 17, 1},        {5000, 33, 1},  {5000, 34, 2},
      {5000, 1000, 58},     {0xFFFFFFF0u, 34, 2},  // wraps past 2^32 between the two reads
      {0xFFFFFFFFu, 1, 0},  {0, 0x7FFFFFFFu, 126322567},
  };
  for (const Case& c : cases) {
    FrameClock::Reset();
    EXPECT_EQ(TicksAfter(c.start, c.elapsed), c.ticks) << c.start << " + " << c.elapsed;
  }
}

TEST_F(FrameClockTest, DifferenceIsSignedAndDivisionTruncatesTowardZero) {
  struct Case {
    uint32_t elapsed;
    int ticks;
  } cases[] = {
      {uint32_t(-16), 0},  // -16 ms: -0.94 truncates to 0, not -1
      {uint32_t(-17), -1},
      {uint32_t(-35), -2},
      {0x80000000u, -126322567},  // INT32_MIN / 17
  };
  for (const Case& c : cases) {
    FrameClock::Reset();
    EXPECT_EQ(TicksAfter(1000, c.elapsed), c.ticks) << int32_t(c.elapsed);
  }
}

TEST_F(FrameClockTest, StartStaysLatchedUntilReset) {
  EXPECT_EQ(TicksAfter(100, 170), 10);
  now = 100 + 340;
  EXPECT_EQ(FrameClock::Ticks(), 20);  // still counted from 100
  FrameClock::Reset();
  EXPECT_EQ(FrameClock::Ticks(), 0);  // latched anew at 440
  now += 17;
  EXPECT_EQ(FrameClock::Ticks(), 1);
}

TEST_F(FrameClockTest, DefaultSourceIsRestoredByAnEmptyFunction) {
  FrameClock::SetMillisecondSource({});
  FrameClock::Reset();
  const int first = FrameClock::Ticks();
  EXPECT_EQ(first, 0);
  EXPECT_GE(FrameClock::Ticks(), 0);
}
