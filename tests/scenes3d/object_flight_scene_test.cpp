// Scene 3: the drifting captions (first placement, life, pacing, the left edge), the camera
// jolts and the timeline words.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "blockgrid/block_grid.h"
#include "engine3d/math3d.h"
#include "framework/frame_surface.h"
#include "raster/random.h"
#include "scenes/object_flight_scene.h"
#include "tests/support/scene3d_fixture.h"

namespace {

constexpr uint32_t kRed = 0x00FF0000u, kBlue = 0x000000FFu;

// Without textures, model, title or scrolling picture the frame is a grey distance shade,
// so every coloured pixel belongs to a caption.
class ObjectFlightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildTrigTables();
    for (int k = 1; k <= 10; ++k) {
      data.WritePicture("tipo" + std::to_string(k) + ".bmp", 80, 40,
                        Solid(80, 40, k == 2 ? kBlue : kRed));
    }
  }
  int Count(bool (*test)(uint32_t)) {
    const uint32_t* frame = surface.Pixels();
    return int(std::count_if(frame, frame + kFramePixels, test));
  }
  DataFolder data;
  FrameSurface surface;
  uint8_t sceneIndex = 3;
  int word = 64;
};

bool Reddish(uint32_t p) { return Red(p) > Green(p); }
bool Bluish(uint32_t p) { return Blue(p) > Green(p); }

TEST_F(ObjectFlightTest, FirstFrameDrawsSixPlacesAndShowsOnlyCaptionOne) {
  auto scene = std::make_unique<ObjectFlightScene>(surface);
  const uint32_t state = 4242u;
  SetDemoRandState(state);
  scene->Proc(20, 8, 0.0f, 1000, &sceneIndex, &word);
  RandCopy rand{state};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(scene->captions.x[i], rand.Next() % 200 + 20) << "caption " << i;
    EXPECT_EQ(scene->captions.y[i], rand.Next() % 120 + 20) << "caption " << i;
    EXPECT_EQ(scene->captions.picture[i], 4 + rand.Next() % 10) << "caption " << i;
  }
  EXPECT_EQ(DemoRandState(), rand.state);

  // Caption 0 has life 256 (weight 0): invisible. Caption 1 has 255: s * 255 >> 8 exactly.
  const int x1 = scene->captions.x[1], y1 = scene->captions.y[1];
  const uint32_t shown = scene->captions.picture[1] == 5 ? 0x000000FEu : 0x00FE0000u;
  const uint32_t* frame = surface.Pixels();
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) {
      const uint32_t p = frame[y * kFrameWidth + x];
      if (x >= x1 && x < x1 + 80 && y >= y1 && y < y1 + 40) {
        ASSERT_EQ(p, shown) << x << ", " << y;
      } else {
        ASSERT_TRUE(IsGrey(p)) << x << ", " << y << ": " << std::hex << p;
      }
    }
  }
}

TEST_F(ObjectFlightTest, TwoFramesInOneTickMoveNothing) {
  std::vector<uint32_t> scroll(120 * 240);
  for (size_t i = 0; i < scroll.size(); ++i) scroll[i] = uint32_t(i * 2654435761u) & 0x3F3F3Fu;
  data.WritePicture("prg.bmp", 120, 240, scroll);
  auto scene = std::make_unique<ObjectFlightScene>(surface);
  scene->Proc(20, 9, 0.0f, 1000, &sceneIndex, &word);
  const int x0 = scene->captions.x[0], y1 = scene->captions.y[1];
  scene->Proc(21, 9, 0.0f, 1007, &sceneIndex, &word);  // 7 ticks: moved by 3
  EXPECT_EQ(scene->captions.x[0], x0 - 3);
  EXPECT_EQ(scene->captions.y[1], y1 + 3);
  const std::vector<uint32_t> before(surface.Pixels(), surface.Pixels() + kFramePixels);
  scene->Proc(21, 9, 0.0f, 1007, &sceneIndex, &word);
  EXPECT_EQ(scene->captions.x[0], x0 - 3);
  EXPECT_EQ(scene->captions.y[1], y1 + 3);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), surface.Pixels()))
      << "the scrolling picture or a caption moved";
  // One tick per frame, as at 60 frames a second: the odd tick a frame leaves over counts in
  // the next one, so 20 frames of one tick move as far as 20 ticks do.
  for (int t = 1008; t < 1028; ++t) scene->Proc(21, 9, 0.0f, t, &sceneIndex, &word);
  EXPECT_EQ(scene->captions.x[0], x0 - 13);
  EXPECT_EQ(scene->captions.y[1], y1 + 13);
}

TEST_F(ObjectFlightTest, CaptionAtNegativeXIsNotDrawn) {
  struct Case {
    int x;  // before a frame that moves it left by 1
    bool drawn;
  } cases[] = {{0, false}, {1, true}, {-30, false}};
  for (const Case& c : cases) {
    auto scene = std::make_unique<ObjectFlightScene>(surface);
    scene->Proc(20, 9, 0.0f, 1000, &sceneIndex, &word);
    scene->captions.x[0] = c.x;
    scene->captions.picture[0] = 4;  // red
    scene->captions.picture[1] = 5;  // blue, as a witness
    scene->Proc(20, 9, 0.0f, 1002, &sceneIndex, &word);
    EXPECT_EQ(scene->captions.x[0], c.x - 1);
    EXPECT_EQ(Count(Reddish) > 0, c.drawn) << "x " << c.x - 1;
    EXPECT_GT(Count(Bluish), 0);
  }
}

// Every row of orders 8 to 12 against the lists of flashes, flips, jolts and the hand-over.
TEST_F(ObjectFlightTest, TimelineWordsAndJoltsOnTheirRows) {
  auto scene = std::make_unique<ObjectFlightScene>(surface);
  scene->Proc(0, 8, 0.0f, 2000, &sceneIndex, &word);  // the first frame's six draws
  const int ticks = 2010;
  const float p = float(ticks * 0.007);
  const Vec3 orbit{300 * TableCos(2 * p), 160 * TableCos(3 * p), 400 * TableSin(2 * p)};
  const std::vector<int> jolts = {48, 49, 52, 53, 55, 56, 62, 63};
  for (int order = 8; order <= 12; ++order) {
    for (int row = 0; row < 64; ++row) {
      const bool jolt = order == 11 && std::count(jolts.begin(), jolts.end(), row) > 0;
      int expectedWord = 64;
      if ((order == 10 && row == 0) || (order == 11 && (row == 48 || row == 55))) {
        expectedWord = 0x1401;
      } else if ((order == 8 && row == 13) || (order == 10 && row == 6) ||
                 (order == 11 && (row == 53 || row == 61))) {
        expectedWord = 0x1040;  // 64 with the hold bit flipped
      } else if (order == 12) {
        expectedWord = 0x1210;
      }
      const uint32_t state = 99u + uint32_t(order * 64 + row);
      SetDemoRandState(state);
      word = 64;
      sceneIndex = 3;
      scene->Proc(row, order, 0.0f, ticks, &sceneIndex, &word);
      RandCopy rand{state};
      const float z = jolt ? orbit.z + float(rand.Next() % 400) : orbit.z;
      EXPECT_EQ(DemoRandState(), rand.state) << "order " << order << " row " << row;
      EXPECT_EQ(scene->camera.eye.x, orbit.x) << "order " << order << " row " << row;
      EXPECT_EQ(scene->camera.eye.y, orbit.y) << "order " << order << " row " << row;
      EXPECT_EQ(scene->camera.eye.z, z) << "order " << order << " row " << row;
      EXPECT_EQ(scene->mesh.pose.position.x, 0.0f);
      EXPECT_EQ(scene->mesh.pose.position.y, -120 * TableCos(3 * p));
      EXPECT_EQ(scene->mesh.pose.position.z, -200 * TableSin(2 * p));
      EXPECT_EQ(word, expectedWord) << "order " << order << " row " << row;
      EXPECT_EQ(sceneIndex, order == 12 ? 4 : 3) << "order " << order << " row " << row;
    }
  }
}

// field2 is the floor and field1 the ceiling, scrolled by phase * 500 at the angle 0.01;
// before order 10 the floor replaces the frame and the model is environment-mapped, from
// order 10 on the floor is mixed in as a trail (3/4 of the old frame) and the model is flat.
TEST(ObjectFlightFloorTest, FloorReplacesTheFrameThenLeavesATrailFromOrder10) {
  BuildTrigTables();
  DataFolder data;
  const std::vector<uint32_t> ceiling = PatternTexture(0), floorTexture = PatternTexture(1);
  data.WritePicture("field1.bmp", 256, 256, ceiling);
  data.WritePicture("field2.bmp", 256, 256, floorTexture);
  FrameSurface surface;
  auto scene = std::make_unique<ObjectFlightScene>(surface);
  auto grid = std::make_unique<BlockGrid>();
  std::vector<uint32_t> fresh(kFramePixels);
  auto plane = [&](int ticks) {
    const float p = float(ticks * 0.007);
    grid->TracePlane(p * 500, 0.01f);
    grid->DrawPlane(floorTexture.data(), ceiling.data(), fresh.data(), 0);
  };
  uint8_t sceneIndex = 3;
  int word = 64;

  std::fill_n(surface.Pixels(), kFramePixels, 0x00FFFFFFu);
  scene->Proc(20, 9, 0.0f, 1000, &sceneIndex, &word);
  plane(1000);
  EXPECT_TRUE(std::equal(fresh.begin(), fresh.end(), surface.Pixels()));
  EXPECT_EQ(scene->renderer.mode, FillEnvironment);

  const std::vector<uint32_t> old = SpeckledPicture(7);
  std::copy(old.begin(), old.end(), surface.Pixels());
  scene->Proc(20, 10, 0.0f, 1010, &sceneIndex, &word);
  plane(1010);
  const uint32_t* frame = surface.Pixels();
  for (int i = 0; i < kFramePixels; ++i) {
    auto mix = [&](uint32_t (*channel)(uint32_t)) {
      return (channel(old[i]) * 192 + channel(fresh[i]) * 63) >> 8;
    };
    ASSERT_EQ(frame[i], mix(Red) << 16 | mix(Green) << 8 | mix(Blue)) << "pixel " << i;
  }
  EXPECT_EQ(scene->renderer.mode, FillFlat);
  EXPECT_EQ(word, 64);
  EXPECT_EQ(sceneIndex, 3);
}

}  // namespace
