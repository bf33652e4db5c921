// Filter: fades at their end levels, noise draw order, noise-line row selection, cross-fade.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "raster/random.h"
#include "tests/raster/raster_fixture.h"

using FilterTest = RasterFixture;

namespace {

// The state after `draws` steps of the generator from `state`.
uint32_t Advance(uint32_t state, int draws) {
  ReferenceRand r{state};
  for (int i = 0; i < draws; ++i) r.Next();
  return r.state;
}

// Adds n to each colour channel on its own and clamps at 255, so nothing carries into the next
// channel, and the top byte is dropped: 0xAA0000F0 with n = 0x20 gives 0x002020FF.
uint32_t AddSat(uint32_t p, uint32_t n) {
  auto ch = [&](int shift) { return std::min<uint32_t>(255, ((p >> shift) & 0xFF) + n) << shift; };
  return ch(16) | ch(8) | ch(0);
}

}  // namespace

// At level 255 the white fade keeps each colour and clears the top byte, while the black fade
// still darkens a little: its expected values fit channel * level / 256 rounded down, so 255
// becomes 254 and 1 becomes 0.
TEST_F(FilterTest, FadesMapEveryChannelThroughTheirTable) {
  struct Case {
    int kind, level;
    uint32_t in, out;
  } cases[] = {
      {kFilterWhiteFade, 0, 0x00000000, 0x00FFFFFF},
      {kFilterWhiteFade, 0, 0xFF123456, 0x00FFFFFF},
      {kFilterWhiteFade, 255, 0x00800000, 0x00800000},
      {kFilterWhiteFade, 255, 0xFF00FF01, 0x0000FF01},
      {kFilterWhiteFade, 128, 0x000080FF, 0x007FBFFF},
      {kFilterWhiteFade, 256, 0x00123456, 0x00FFFFFF},  // low 8 bits: 0
      {kFilterBlackFade, 0, 0xFFFFFFFF, 0x00000000},
      {kFilterBlackFade, 255, 0x00FF8001, 0x00FE7F00},
      {kFilterBlackFade, 128, 0x00FF8002, 0x007F4001},
      {kFilterBlackFade, 0x1FF, 0x00FF0000, 0x00FE0000},
  };
  for (const Case& c : cases) {
    std::fill(frame.begin(), frame.end(), c.in);
    rt.Filter(c.level, c.kind);
    EXPECT_EQ(frame.front(), c.out) << "kind " << c.kind << " level " << c.level;
    EXPECT_EQ(frame.back(), c.out) << "kind " << c.kind << " level " << c.level;
  }
}

TEST_F(FilterTest, NoiseDrawsOncePerPixelInRowOrder) {
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = 0xAA000000u | (uint32_t(i * 7919u) & 0xFFFFFF);
  const std::vector<uint32_t> before = frame;
  const uint32_t state = 12345;
  SetDemoRandState(state);
  rt.Filter(100, kFilterNoise);
  ReferenceRand r{state};
  for (size_t i = 0; i < frame.size(); ++i)
    ASSERT_EQ(frame[i], AddSat(before[i], uint32_t(r.Next() % 101))) << i;
  // Equal end states show that no draw was made beyond the one per pixel; extra draws after the
  // last pixel would not show in the picture.
  EXPECT_EQ(DemoRandState(), r.state);

  // Level 0: n is always 0, only the top bytes go; the draws still happen.
  SetDemoRandState(state);
  frame = before;
  rt.Filter(0, kFilterNoise);
  for (size_t i = 0; i < frame.size(); ++i) ASSERT_EQ(frame[i], before[i] & 0xFFFFFF) << i;
  EXPECT_EQ(DemoRandState(), Advance(state, kFramePixels));
}

TEST_F(FilterTest, NoiseAtEveryKindOfLevelMatchesOneDrawPerPixel) {
  // Levels use their low 8 bits; the start states include one that wraps on the first draws.
  struct Case {
    int level;
    uint32_t state;
  } cases[] = {{1, 5}, {63, 0xFFFFFFF0u}, {128, 31337}, {255, 0}, {256 + 7, 99}, {-1, 8}};
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
  for (const Case& c : cases) {
    // The frame is not refilled between cases: each starts from the previous result, so the copy
    // must be taken anew here.
    const std::vector<uint32_t> before = frame;
    SetDemoRandState(c.state);
    rt.Filter(c.level, kFilterNoise);
    ReferenceRand r{c.state};
    // A level of L gives noise from 0 to L, hence a divisor of L + 1: 263 keeps 7 and divides by
    // 8, -1 keeps 255 and divides by 256.
    const uint32_t divisor = (uint32_t(c.level) & 0xFF) + 1;
    for (size_t i = 0; i < frame.size(); ++i)
      ASSERT_EQ(frame[i], AddSat(before[i], uint32_t(r.Next()) % divisor)) << c.level << " " << i;
    EXPECT_EQ(DemoRandState(), r.state) << c.level;
  }
}

TEST_F(FilterTest, NoiseLinesBrightenOneRandomRowPerStep) {
  // Level 1: step 240, only y = 0 selects a row; 1 + 320 draws.
  std::fill(frame.begin(), frame.end(), 0u);
  SetDemoRandState(777);
  rt.Filter(1, kFilterNoiseLines);
  ReferenceRand r{777};
  const int row = r.Next() % 240;
  for (int x = 0; x < kFrameWidth; ++x) {
    const uint32_t n = uint32_t(r.Next() % 129);
    ASSERT_EQ(At(x, row), n << 16 | n << 8 | n) << x;
    // Putting the checked pixel back to black lets the count below prove that no other row was
    // touched.
    At(x, row) = 0;
  }
  EXPECT_EQ(DemoRandState(), r.state);
  EXPECT_EQ(std::count(frame.begin(), frame.end(), 0u), kFramePixels);

  // Level 100: step 2, rows 0, 2, ..., 238 each pick (y + rand) mod 240.
  std::fill(frame.begin(), frame.end(), 0x00FFFF00u);
  SetDemoRandState(4242);
  rt.Filter(100, kFilterNoiseLines);
  ReferenceRand m{4242};
  std::vector<uint32_t> expected(kFramePixels, 0x00FFFF00u);
  for (int y = 0; y < kFrameHeight; y += 2) {
    // The row draw comes before that row's 320 pixel draws, and the sum wraps: y = 238 with a draw
    // of 5 gives row 3. Two steps may pick the same row, so noise is added to what the expected
    // picture already holds.
    const int t = (y + m.Next() % 240) % 240;
    for (int x = 0; x < kFrameWidth; ++x) {
      uint32_t& p = expected[size_t(t) * kFrameWidth + size_t(x)];
      p = AddSat(p, uint32_t(m.Next() % 129));
    }
  }
  EXPECT_EQ(frame, expected);
  // 120 steps, each with one row draw and 320 pixel draws, make 38520 draws.
  EXPECT_EQ(DemoRandState(), Advance(4242, 120 * 321));
}

TEST_F(FilterTest, NoiseLinesAtLevelZeroOrAbove240DrawNothing) {
  for (int level : {0, 241, 255, 256}) {
    SetDemoRandState(99);
    rt.Filter(level, kFilterNoiseLines);
    // The unchanged state shows that not even a row was drawn, which the picture alone cannot
    // tell.
    EXPECT_EQ(DemoRandState(), 99u) << level;
    EXPECT_EQ(ChangedCount(), 0) << level;
  }
}

// The cross-fade values fit (second * level + target * (255 - level)) / 256 rounded down: at 128
// the full red of the second picture gives 127 and the full blue of the target 126. Inversion
// takes 255 minus each channel of the second picture, so 0x10 becomes 0xEF, and the target leaves
// no trace.
TEST_F(FilterTest, CrossFadeAndInversionReadTheSecondPicture) {
  struct Case {
    int kind, level;
    uint32_t target, second, out;
  } cases[] = {
      {kFilterCrossFade, 255, 0x00000000, 0x00FFFFFF, 0x00FEFEFE},
      {kFilterCrossFade, 0, 0x00FFFFFF, 0x00000000, 0x00FEFEFE},
      {kFilterCrossFade, 0, 0x00000000, 0x00FFFFFF, 0x00000000},
      {kFilterCrossFade, 128, 0x000000FF, 0x00FF0000, 0x007F007E},
      {kFilterInvertSecond, 77, 0x00123456, 0xFF102030, 0x00EFDFCF},
      {64, 128, 0x00123456, 0x00FFFFFF, 0x00123456},  // not a kind: nothing changes
      {3, 128, 0x00123456, 0x00FFFFFF, 0x00123456},
  };
  for (const Case& c : cases) {
    std::fill(frame.begin(), frame.end(), c.target);
    std::fill(other.begin(), other.end(), c.second);
    rt.Filter(c.level, c.kind);
    EXPECT_EQ(frame.front(), c.out) << "kind " << c.kind << " level " << c.level;
    EXPECT_EQ(frame.back(), c.out) << "kind " << c.kind << " level " << c.level;
  }
}
