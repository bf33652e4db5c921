// Scene 1: the sway and its dead zone, the corner pictures and the timeline words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "blockgrid/block_grid.h"
#include "engine3d/math3d.h"
#include "framework/frame_surface.h"
#include "raster/blend.h"
#include "raster/random.h"
#include "scenes/swaying_plane_scene.h"
#include "tests/support/scene3d_fixture.h"

namespace {

class SwayingPlaneTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildTrigTables(); }
  DataFolder data;
  FrameSurface surface;
};

TEST_F(SwayingPlaneTest, SwayRisesToOneIn200TicksThenSwingsWithPeriod800) {
  auto scene = std::make_unique<SwayingPlaneScene>(surface);
  uint8_t sceneIndex = 1;
  int word = 64;
  const int start = 5000;
  std::vector<int> upperTurns, lowerTurns;  // ticks since start where the sway reaches +-1
  bool wasHigh = false, wasLow = false;
  for (int t = 0; t <= 1700; ++t) {
    scene->Proc(20, 2, 0.0f, start + t, &sceneIndex, &word);
    const float sway = scene->sway;
    ASSERT_LE(std::fabs(sway), 1.006f) << "tick " << t;
    if (sway >= 1.0f && !wasHigh) upperTurns.push_back(t);
    if (sway <= -1.0f && !wasLow) lowerTurns.push_back(t);
    wasHigh = sway >= 1.0f;
    wasLow = sway <= -1.0f;
  }
  // Frames skipped near a zero crossing are made up by the next step, so the wave keeps
  // time with the ticks to within a tick or two.
  ASSERT_EQ(upperTurns.size(), 2u);
  ASSERT_EQ(lowerTurns.size(), 2u);
  EXPECT_NEAR(upperTurns[0], 200, 3);
  EXPECT_NEAR(lowerTurns[0], 600, 3);
  EXPECT_NEAR(upperTurns[1], 1000, 3);
  EXPECT_NEAR(lowerTurns[1], 1400, 3);
  EXPECT_EQ(sceneIndex, 1);
  EXPECT_EQ(word, 64);

  // One step of 200 ticks lands exactly on the top.
  auto jump = std::make_unique<SwayingPlaneScene>(surface);
  jump->Proc(20, 2, 0.0f, 100, &sceneIndex, &word);
  jump->Proc(20, 2, 0.0f, 300, &sceneIndex, &word);
  EXPECT_EQ(jump->sway, 1.0f);
  EXPECT_EQ(jump->swayDown, 0);
  jump->Proc(20, 2, 0.0f, 310, &sceneIndex, &word);
  EXPECT_EQ(jump->swayDown, 1);
  EXPECT_FLOAT_EQ(jump->sway, 0.95f);
}

// Every frame runs at order 5, row 56, where a drawing frame hands over to scene 2: frames
// in the dead zone must leave the frame, the word and the index alone.
TEST_F(SwayingPlaneTest, DeadZoneFramesDrawAndWriteNothing) {
  auto scene = std::make_unique<SwayingPlaneScene>(surface);
  const int start = 77;
  int skippedRun = 0;
  std::vector<int> runs;
  for (int t = 0; t <= 1700; ++t) {
    std::fill_n(surface.Pixels(), kFramePixels, 0x00123456u);
    uint8_t sceneIndex = 1;
    int word = 64;
    scene->Proc(56, 5, 0.0f, start + t, &sceneIndex, &word);
    const bool dead = std::fabs(scene->sway) <= 0.01f;
    const uint32_t* frame = surface.Pixels();
    const bool untouched =
        std::all_of(frame, frame + kFramePixels, [](uint32_t p) { return p == 0x00123456u; });
    if (dead) {
      ASSERT_TRUE(untouched) << "tick " << t;
      ASSERT_EQ(word, 64) << "tick " << t;
      ASSERT_EQ(sceneIndex, 1) << "tick " << t;
      ++skippedRun;
    } else {
      ASSERT_FALSE(untouched) << "tick " << t;
      ASSERT_EQ(word, 0x1101) << "tick " << t;
      ASSERT_EQ(sceneIndex, 2) << "tick " << t;
      ASSERT_EQ(scene->lastTicks, uint32_t(start + t));
      if (skippedRun) runs.push_back(skippedRun);
      skippedRun = 0;
    }
  }
  // The start (sway 0, then 0.005) and four zero crossings; each dead stretch is short
  // because the skipped ticks add up in the next step.
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0], 2);
  for (int run : runs) EXPECT_LE(run, 2);
}

TEST_F(SwayingPlaneTest, CornerPicturesAtTheirPlacesAndOrders) {
  const char* files[6] = {"pim1.bmp", "pim2.bmp", "ux1.bmp", "ux2.bmp", "wertal1.bmp",
                          "wertal2.bmp"};
  const uint32_t colours[6] = {0x00000030u, 0x00000060u, 0x00003000u,
                               0x00006000u, 0x00300000u, 0x00600000u};
  for (int i = 0; i < 6; ++i) {
    std::vector<uint32_t> picture = Solid(100, 90, colours[i]);
    picture[5 * 100 + 7] = 0;  // black is transparent
    data.WritePicture(files[i], 100, 90, picture);
  }
  struct Case {
    int order, row;
    int picture;  // first of the pair, or -1 for none
    int x, y;
    int word;  // the transition word afterwards, from 64
  } cases[] = {
      {3, 0, 0, 0, 0, 64},          {3, 32, 0, 0, 0, 64},      {4, 10, 2, 210, 140, 64},
      {5, 20, 4, 0, 140, 64},       {5, 32, 4, 0, 140, 64},    {3, 33, -1, 0, 0, 64},
      {4, 50, -1, 0, 0, 64},        {2, 13, -1, 0, 0, 0x1040}, {2, 14, -1, 0, 0, 64},
      {5, 33, -1, 0, 0, 0x1201},    {5, 44, -1, 0, 0, 0x1201}, {5, 45, -1, 0, 0, 64},
      {5, 55, -1, 0, 0, 64},        {6, 2, -1, 0, 0, 64},
  };
  std::vector<uint32_t> plain(kFramePixels);
  for (const Case& c : cases) {
    // The plain floor and ceiling at the same ticks, from a scene at a position without
    // pictures; the second frame is the first that draws.
    uint8_t sceneIndex = 1;
    int word = 64;
    {
      auto reference = std::make_unique<SwayingPlaneScene>(surface);
      reference->Proc(20, 2, 0.0f, 400, &sceneIndex, &word);
      reference->Proc(20, 2, 0.0f, 410, &sceneIndex, &word);
      std::copy_n(surface.Pixels(), kFramePixels, plain.begin());
    }
    auto scene = std::make_unique<SwayingPlaneScene>(surface);
    scene->Proc(c.row, c.order, 0.0f, 400, &sceneIndex, &word);
    const uint32_t state = 0xC0FFEEu + uint32_t(c.order * 64 + c.row);
    SetDemoRandState(state);
    word = 64;
    scene->Proc(c.row, c.order, 0.0f, 410, &sceneIndex, &word);
    EXPECT_EQ(word, c.word) << "order " << c.order << " row " << c.row;
    EXPECT_EQ(sceneIndex, 1);
    RandCopy rand{state};
    int shown = -1;
    if (c.picture >= 0) shown = c.picture + rand.Next() % 2;
    EXPECT_EQ(DemoRandState(), rand.state) << "order " << c.order << " row " << c.row;

    const uint32_t* frame = surface.Pixels();
    for (int y = 0; y < kFrameHeight; ++y) {
      for (int x = 0; x < kFrameWidth; ++x) {
        const int i = y * kFrameWidth + x;
        const bool inside = shown >= 0 && x >= c.x && x < c.x + 100 && y >= c.y &&
                            y < c.y + 90 && !(x - c.x == 7 && y - c.y == 5);
        const uint32_t expected = inside ? BlendAdd(colours[shown], plain[i]) : plain[i];
        ASSERT_EQ(frame[i], expected)
            << "order " << c.order << " row " << c.row << " at " << x << ", " << y;
      }
    }
  }
}

// field2 is the floor (front) and field1 the ceiling (back); the plane scrolls by
// float(T * 0.01) * 500 and turns by sway * 0.2, in both directions of the sway.
TEST_F(SwayingPlaneTest, FloorAndCeilingFollowScrollAndSway) {
  const std::vector<uint32_t> ceiling = PatternTexture(0), floorTexture = PatternTexture(1);
  data.WritePicture("field1.bmp", 256, 256, ceiling);
  data.WritePicture("field2.bmp", 256, 256, floorTexture);
  auto scene = std::make_unique<SwayingPlaneScene>(surface);
  auto grid = std::make_unique<BlockGrid>();
  std::vector<uint32_t> expected(kFramePixels);
  uint8_t sceneIndex = 1;
  int word = 64;
  int drawn = 0;
  bool sawNegative = false;
  for (int ticks = 1000; ticks <= 1600; ticks += 50) {
    scene->Proc(20, 2, 0.0f, ticks, &sceneIndex, &word);
    if (std::fabs(scene->sway) <= 0.01f) continue;
    sawNegative |= scene->sway < 0.0f;
    const float s = float(ticks * 0.01);
    grid->TracePlane(s * 500, float(scene->sway * 0.2));
    grid->DrawPlane(floorTexture.data(), ceiling.data(), expected.data(), 0);
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), surface.Pixels()))
        << "ticks " << ticks << ", sway " << scene->sway;
    ++drawn;
  }
  EXPECT_GE(drawn, 10);
  EXPECT_TRUE(sawNegative);
}

}  // namespace
