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

TEST_F(FrameClockTest, RoundsElapsedMillisecondsToTheNearest60HzTick) {
  struct Case {
    uint32_t start, elapsed;
    int ticks;
  } cases[] = {
      {5000, 8, 0},  {5000, 9, 1},  // 8 ms is 0.48 of a tick, 9 ms 0.54
      {5000, 16, 1}, {5000, 17, 1}, {5000, 24, 1},
      {5000, 25, 2},                               // 1.5 ticks: halves go up
      {5000, 1000, 60}, {5000, 60000, 3600},
      {0xFFFFFFF0u, 34, 2},                        // wraps past 2^32 between the two reads
      {0xFFFFFFFFu, 1, 0},
      {0, 0x7FFFFFFFu, 128849019},                 // 128 849 018.82: no overflow on the way
  };
  for (const Case& c : cases) {
    FrameClock::Reset();
    EXPECT_EQ(TicksAfter(c.start, c.elapsed), c.ticks) << c.start << " + " << c.elapsed;
  }
}

TEST_F(FrameClockTest, DifferenceIsSignedAndRoundsSymmetrically) {
  struct Case {
    uint32_t elapsed;
    int ticks;
  } cases[] = {
      {uint32_t(-8), 0},
      {uint32_t(-9), -1},
      {uint32_t(-25), -2},          // -1.5: away from zero, as +25 ms gives 2
      {0x80000000u, -128849019},    // INT32_MIN ms
  };
  for (const Case& c : cases) {
    FrameClock::Reset();
    EXPECT_EQ(TicksAfter(1000, c.elapsed), c.ticks) << int32_t(c.elapsed);
  }
}

TEST_F(FrameClockTest, ScheduledFramesGetConsecutiveTicksDespiteJitter) {
  // Frame k due at k * 1000 / 60 ms (rounded down), read up to 7 ms early or 8 ms late:
  // every frame gets tick k, so no tick is ever shown twice or skipped. Also across the wrap.
  for (uint32_t start : {0u, 0xFFFFF000u}) {
    for (int jitter = -7; jitter <= 8; ++jitter) {
      now = start;
      FrameClock::Reset();
      ASSERT_EQ(FrameClock::Ticks(), 0);
      for (int64_t k = 1; k < 20000; ++k) {
        now = start + static_cast<uint32_t>(k * 1000 / 60) + static_cast<uint32_t>(jitter);
        ASSERT_EQ(FrameClock::Ticks(), k) << "start " << start << " jitter " << jitter;
      }
    }
  }
}

TEST_F(FrameClockTest, StartStaysLatchedUntilReset) {
  EXPECT_EQ(TicksAfter(100, 500), 30);
  now = 100 + 1000;
  EXPECT_EQ(FrameClock::Ticks(), 60);  // still counted from 100
  FrameClock::Reset();
  EXPECT_EQ(FrameClock::Ticks(), 0);  // latched anew at 1100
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
