// Transition step: ramps, clamping, 16-bit wrap-around, the hold and release rules and
// the idle word, on the plain-memory frame.
#include <gtest/gtest.h>

#include "tests/demo/demo_test_support.h"

namespace {

class TransitionStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seq = std::make_unique<Sequencer>();
    seq->position = &song;
    seq->StartSequence();
    frame = seq->surface.Pixels();
  }
  // One transition step at `ticks` over a frame filled with `fill`.
  void StepAt(int ticks, uint32_t fill = 0x00FF8040) {
    Fill(frame, fill);
    seq->ticks = ticks;
    seq->TransitionStep();
  }

  ScriptedPosition song;
  std::unique_ptr<Sequencer> seq;
  uint32_t* frame = nullptr;
};

TEST_F(TransitionStepTest, RampLevelsFollowTicksAndClamp) {
  struct Case {
    int word, start, elapsed, level;
  } cases[] = {
      {0x1102, 1000, 0, 0},    {0x1102, 1000, 16, 64},   {0x1102, 1000, 63, 252},
      {0x1102, 1000, 64, 255}, {0x1102, 1000, 500, 255}, {0x1202, 1000, 0, 255},
      {0x1202, 1000, 16, 192}, {0x1202, 1000, 64, 0},    {0x1202, 1000, 90, 0},
      {0x1401, 1000, 16, 128}, {0x1401, 1000, 32, 255},  {0x1801, 1000, 0, 255},
      {0x1801, 1000, 16, 128}, {0x1801, 1000, 32, 0},
      // The ramp runs on the low 16 bits of ticks.
      {0x1102, 65530, 16, 64},
      // A held rising ramp wraps after 8192 ticks (4 x 8192 is -32768 in 16 bits) and
      // rises again 8192 ticks later.
      {0x1102, 0, 8191, 255},  {0x1102, 0, 8192, 0},     {0x1102, 0, 12000, 0},
      {0x1102, 0, 16384 + 16, 64},
  };
  for (const Case& c : cases) {
    SetUp();
    seq->transitionWord = c.word;
    StepAt(c.start);
    StepAt(c.start + c.elapsed);
    EXPECT_EQ(seq->level, c.level) << std::hex << c.word << std::dec << " at +" << c.elapsed
                                   << " from " << c.start;
    EXPECT_EQ(seq->transitionWord, c.word & ~0xF00);
    EXPECT_EQ(seq->transitionRamp, (c.word & 0xF00) | ((c.word & 0xF00) >> 8));
  }
}

TEST_F(TransitionStepTest, FadeFromBlackShowsInThePixels) {
  seq->transitionWord = 0x1102;
  StepAt(500);
  EXPECT_EQ(frame[0], 0x00000000u);  // the trigger frame is black
  EXPECT_EQ(frame[kFramePixels - 1], 0x00000000u);
  StepAt(516);
  EXPECT_EQ(frame[0], 0x003F2010u);  // level 64: c * 64 >> 8
  StepAt(564);
  EXPECT_EQ(frame[0], 0x00FE7F3Fu);  // level 255: 255 shows as 254
  StepAt(4000);
  EXPECT_EQ(frame[123], 0x00FE7F3Fu);  // and stays there while held
}

TEST_F(TransitionStepTest, WordWithoutHoldGivesOneFrameThenIdle) {
  seq->transitionWord = 0x0102;
  StepAt(100);
  EXPECT_EQ(frame[0], 0x00000000u);
  EXPECT_EQ(seq->transitionWord, 64);
  EXPECT_EQ(seq->transitionRamp, 64);
  EXPECT_EQ(seq->transitionFamily, 64);
  StepAt(101);
  EXPECT_EQ(frame[0], 0x00FF8040u);
}

TEST_F(TransitionStepTest, TwoTriggerBitsStartNothingAndAreHeld) {
  seq->level = 77;
  seq->transitionWord = 0x1300;
  StepAt(100);
  StepAt(140);
  EXPECT_EQ(frame[0], 0x00FF8040u);  // kind 0 draws nothing
  EXPECT_EQ(seq->transitionWord, 0x1300);
  EXPECT_EQ(seq->transitionRamp, 64);
  EXPECT_EQ(seq->level, 77);
}

TEST_F(TransitionStepTest, IdleWordEndsATransitionAtOnce) {
  seq->transitionWord = 0x1102;
  StepAt(100);
  StepAt(116);
  seq->transitionWord = 64;
  StepAt(120);
  EXPECT_EQ(frame[0], 0x00FF8040u);  // no filter in that frame
  EXPECT_EQ(seq->level, 64);
  EXPECT_EQ(seq->transitionWord, 64);
}

TEST_F(TransitionStepTest, ReleaseFiltersOnceMoreThenStopsTheRamp) {
  seq->transitionWord = 0x1102;
  StepAt(100);
  seq->transitionWord ^= 0x1000;  // the scene flips the hold bit off
  StepAt(116);
  EXPECT_EQ(frame[0], 0x003F2010u);  // level 64 applied in the releasing frame
  EXPECT_EQ(seq->transitionWord, 64);
  EXPECT_EQ(seq->transitionFamily, 64);
  EXPECT_EQ(seq->transitionRamp, 64);
  // A later held word without trigger bits keeps the level: no ramp runs any more.
  seq->transitionWord = 0x1002;
  StepAt(200);
  EXPECT_EQ(seq->level, 64);
  EXPECT_EQ(frame[0], 0x003F2010u);
}

TEST_F(TransitionStepTest, CrossFadeMixesPreviousFrame) {
  Fill(seq->previousFrame, 0x00FF0000);
  seq->transitionWord = 0x1210;
  StepAt(100, 0x000000FF);
  EXPECT_EQ(frame[0], 0x00FE0000u);  // level 255: all previous frame
  StepAt(116, 0x000000FF);
  EXPECT_EQ(frame[0], 0x00BF003Eu);  // level 192: (s * 192 + d * 63) >> 8
}

}  // namespace

// The named words keep the bit layout the sync sheet prints and the transition step reads.
TEST(TransitionWordTest, BuildersKeepTheBitLayout) {
  struct Case {
    int word, expected;
  } cases[] = {
      {FadeFrom(kBlack), 0x1102},       {FadeTo(kBlack), 0x1202},
      {FadeFrom(kWhite), 0x1101},       {FadeTo(kWhite), 0x1201},
      {FastFadeFrom(kWhite), 0x1401},   {FastFadeTo(kWhite), 0x1801},
      {CrossFadeFromPrevious(), 0x1210}, {ReleaseHold(0x1210), 0x0210},
      {ReleaseHold(kTransitionIdle), 0x1040},
  };
  for (const Case& c : cases) EXPECT_EQ(c.word, c.expected) << std::hex << c.expected;
  EXPECT_TRUE(IsHeld(0x1002));
  EXPECT_FALSE(IsHeld(0x3002));  // the hold is the whole nibble, not one bit
  EXPECT_EQ(FilterOf(0x1210), kFilterCrossFade);
  EXPECT_EQ(RampOf(0x1210), kRampDown);
}
