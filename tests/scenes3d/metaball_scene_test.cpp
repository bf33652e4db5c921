// MetaballScene: views and shakes by row, timeline, text overlay, missing data, noise bursts.
#include "scenes/metaball_scene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine3d/math3d.h"
#include "raster/random.h"
#include "tests/support/bmp_builder.h"

namespace {

namespace fs = std::filesystem;

// A working folder whose data/ holds the given pictures, each filled with one colour.
class DataFolder {
 public:
  struct Picture {
    const char* name;
    int width, height;
    uint32_t colour;
  };

  explicit DataFolder(const std::vector<Picture>& pictures) {
    static int serial = 0;
    path_ = fs::temp_directory_path() /
            ("tessarin_scene6_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    fs::create_directories(path_ / "data");
    for (const Picture& p : pictures) {
      const std::vector<uint32_t> pixels(size_t(p.width) * size_t(p.height), p.colour);
      const std::vector<uint8_t> file = bmp_builder::Make(p.width, p.height, pixels);
      std::ofstream(path_ / "data" / p.name, std::ios::binary)
          .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
  }
  ~DataFolder() { fs::remove_all(path_); }

  // The scene loads its pictures in the constructor, relative to the working folder.
  std::unique_ptr<MetaballScene> MakeScene(FrameSurface& surface) const {
    const fs::path previous = fs::current_path();
    fs::current_path(path_);
    auto scene = std::make_unique<MetaballScene>(surface);
    fs::current_path(previous);
    return scene;
  }

 private:
  fs::path path_;
};

const std::vector<DataFolder::Picture> kAllPictures = {
    {"sky.bmp", 256, 256, 0x203040},  {"space.bmp", 256, 256, 0x102010},
    {"sphere.bmp", 256, 256, 0xC0C0C0}, {"txt.bmp", 300, 220, 0x808080},
    {"txt2.bmp", 300, 220, 0x808080}, {"txt3.bmp", 160, 220, 0xFFFFFF},
    {"txt4.bmp", 300, 220, 0x808080}, {"txt5.bmp", 300, 220, 0x808080},
};

class MetaballSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildTrigTables();
    MetaballScene::ResetTextOverlay();
    SetDemoRandState(1);
  }

  int Frame(MetaballScene& scene, int order, int row, int ticks) {
    return scene.Proc(row, order, 0.0f, ticks, &sceneIndex, &word);
  }

  FrameSurface surface;
  uint8_t sceneIndex = 6;
  int word = 64;
};

// The orbit before any shake, as the view's camera step sets it.
Vec3 UnshakenEye(bool sphereView, int ticks) {
  const float spin = 3.0f * (static_cast<float>(ticks) * 0.005f);
  if (sphereView) return Vec3{-300.0f * TableSin(spin), 120.0f, -400.0f * TableCos(spin)};
  return Vec3{300.0f * TableSin(spin), 120.0f, 400.0f * TableCos(spin)};
}

TEST_F(MetaballSceneTest, ViewAndShakeByOrderAndRow) {
  DataFolder folder(kAllPictures);
  auto scene = folder.MakeScene(surface);
  struct Case {
    int order, row;
    bool sphereView;
    int shake;  // range of the three draws added to the eye, 0 for none
  };
  std::vector<Case> cases = {
      {18, 0, false, 0},  {18, 1, false, 20}, {18, 3, false, 20}, {18, 4, false, 0},
      {21, 2, false, 20}, {22, 2, false, 0},  {18, 31, false, 0}, {18, 32, true, 0},
      {18, 43, true, 0},  {18, 44, true, 40}, {20, 50, true, 40}, {18, 51, true, 0},
      {21, 32, true, 30}, {21, 50, true, 30}, {21, 63, true, 30}, {22, 45, true, 0},
      {25, 40, true, 0},  {25, 47, true, 0},  {24, 49, true, 0},  {25, 1, false, 0},
  };
  // From order 25, row 48 the views alternate with every row: sphere on even rows.
  for (int row = 48; row < 64; ++row) cases.push_back({25, row, row % 2 == 0, 0});
  const int ticks = 1234;  // no noise-line burst, so only the shakes draw at order <= 21
  for (const Case& c : cases) {
    const uint32_t state = DemoRandState();
    Frame(*scene, c.order, c.row, ticks);
    SCOPED_TRACE(testing::Message() << "order " << c.order << " row " << c.row);
    EXPECT_EQ(scene->camera.focal, c.sphereView ? 160.0f : 320.0f);
    Vec3 expected = UnshakenEye(c.sphereView, ticks);
    if (c.shake) {
      SetDemoRandState(state);
      expected.x += static_cast<float>(DemoRand() % c.shake);
      expected.y += static_cast<float>(DemoRand() % c.shake);
      expected.z += static_cast<float>(DemoRand() % c.shake);
    } else if (c.order <= 21) {
      EXPECT_EQ(DemoRandState(), state) << "no draw without a shake";
    }
    EXPECT_EQ(scene->camera.eye.x, expected.x);
    EXPECT_EQ(scene->camera.eye.y, expected.y);
    EXPECT_EQ(scene->camera.eye.z, expected.z);
  }
}

// The sphere rides ball 0's path shifted by (-20, -20, -20).
TEST_F(MetaballSceneTest, SphereFollowsBallZero) {
  DataFolder folder({});
  auto scene = folder.MakeScene(surface);
  for (int ticks : {0, 777, 2500, 6001}) {
    Frame(*scene, 22, 10, ticks);  // blob
    Frame(*scene, 22, 40, ticks);  // sphere, same ticks
    const Vec3& p = scene->sphere->pose.position;
    EXPECT_NEAR(p.x, scene->ballX[0] - 20.0f, 1e-4f) << ticks;
    EXPECT_NEAR(p.y, scene->ballY[0] - 20.0f, 1e-4f) << ticks;
    EXPECT_NEAR(p.z, scene->ballZ[0] - 20.0f, 1e-4f) << ticks;
  }
}

TEST_F(MetaballSceneTest, TimelineFlipsTheHoldAndHandsOver) {
  DataFolder folder({});
  auto scene = folder.MakeScene(surface);
  word = 0x1101;  // scene 5's fade in from white
  Frame(*scene, 18, 7, 100);
  EXPECT_EQ(word, 0x1101);
  Frame(*scene, 18, 8, 101);
  EXPECT_EQ(word, 0x0101);  // released
  Frame(*scene, 18, 8, 102);
  EXPECT_EQ(word, 0x1101);  // every frame of the row flips
  Frame(*scene, 25, 63, 103);
  EXPECT_EQ(sceneIndex, 6);
  word = 64;
  Frame(*scene, 26, 0, 104);
  EXPECT_EQ(word, 0x1101);
  EXPECT_EQ(sceneIndex, 7);
}

TEST_F(MetaballSceneTest, FirstOverlayFramePicksANewText) {
  DataFolder folder(kAllPictures);
  auto scene = folder.MakeScene(surface);
  Frame(*scene, 21, 10, 1234);  // no text before order 22
  EXPECT_EQ(MetaballScene::textCountdown, 1);
  EXPECT_EQ(scene->overlay.source, nullptr);

  const uint32_t state = DemoRandState();
  // Blob view without shake, on a noise-line burst: the overlay draws before the burst does.
  Frame(*scene, 22, 10, 320);
  SetDemoRandState(state);
  const int countdown = DemoRand() % 10;
  const int choice = DemoRand() % 5 + 3;
  EXPECT_EQ(MetaballScene::textCountdown, countdown);
  EXPECT_EQ(MetaballScene::textChoice, choice);
  EXPECT_EQ(scene->overlay.source, scene->pictures[choice].pixels);
}

// A wide text is averaged in at (x, y), x drawn before y, each 5..9.
TEST_F(MetaballSceneTest, WideTextIsAveragedAtTheDrawnCorner) {
  // Only the wide grey texts: no sky (black frame), no floor, flat-shaded blob in the middle.
  DataFolder folder({{"txt.bmp", 300, 220, 0x808080}, {"txt2.bmp", 300, 220, 0x808080},
                     {"txt4.bmp", 300, 220, 0x808080}, {"txt5.bmp", 300, 220, 0x808080}});
  auto scene = folder.MakeScene(surface);
  uint32_t state = 1;
  int x = 0, y = 0;
  for (;; ++state) {
    SetDemoRandState(state);
    DemoRand();
    if (DemoRand() % 5 + 3 == 5) continue;
    x = DemoRand() % 5 + 5;
    y = DemoRand() % 5 + 5;
    if (x != y) break;
  }
  SetDemoRandState(state);
  Frame(*scene, 22, 10, 1234);
  ASSERT_NE(MetaballScene::textChoice, 5);
  const uint32_t* frame = surface.Pixels();
  auto at = [&](int px, int py) { return frame[py * kFrameWidth + px] & 0xFFFFFF; };
  EXPECT_EQ(at(x, y), 0x404040u);  // (black + grey) / 2
  EXPECT_EQ(at(x + 299, y + 219), 0x404040u);
  EXPECT_EQ(at(x - 1, y), 0u);
  EXPECT_EQ(at(x, y - 1), 0u);
}

// With x above 160 the 160-pixel text runs past column 319 and continues at the left of the
// next row, down to row 225 at most.
TEST_F(MetaballSceneTest, NarrowTextWrapsIntoTheNextRowsInsideTheFrame) {
  // Only the narrow white text: no sky (black frame), no floor, flat-shaded blob.
  DataFolder folder({{"txt3.bmp", 160, 220, 0xFFFFFF}});
  auto scene = folder.MakeScene(surface);

  // A generator state whose first overlay frame picks the narrow text at x = 164.
  uint32_t state = 1;
  for (;; ++state) {
    SetDemoRandState(state);
    DemoRand();
    if (DemoRand() % 5 + 3 != 5) continue;
    if (DemoRand() % 160 + 5 == 164) break;
  }
  SetDemoRandState(state);
  Frame(*scene, 22, 10, 1234);
  ASSERT_EQ(MetaballScene::textChoice, 5);

  const uint32_t* frame = surface.Pixels();
  // White added to black: each channel keeps its top seven bits.
  auto lit = [&](int x, int y) { return (frame[y * kFrameWidth + x] & 0xFFFFFF) == 0xFEFEFE; };
  EXPECT_TRUE(lit(164, 5));
  EXPECT_TRUE(lit(319, 5));
  EXPECT_TRUE(lit(0, 6));  // picture row 0, columns 156..159
  EXPECT_TRUE(lit(3, 6));
  EXPECT_FALSE(lit(4, 6));
  EXPECT_FALSE(lit(163, 5));
  EXPECT_TRUE(lit(3, 225));  // the last picture row's wrapped end
  EXPECT_FALSE(lit(0, 226));
}

// With no pictures at all the scene still runs every kind of frame without reading a missing
// pixel array: black space, flat-shaded meshes, no text.
TEST_F(MetaballSceneTest, EmptyDataFolderDrawsFlatMeshesOnBlack) {
  DataFolder folder({});
  auto scene = folder.MakeScene(surface);
  EXPECT_EQ(scene->renderer.mode, FillFlat);
  const struct {
    int order, row, ticks;
    } frames[] = {  // ticks without a noise-line burst
      {18, 2, 100}, {18, 45, 420}, {21, 40, 660}, {22, 10, 700}, {25, 48, 800}, {25, 49, 810}};
  for (const auto& f : frames) {
    uint32_t* dst = surface.Pixels();
    std::fill(dst, dst + kFramePixels, 0x123456u);
    Frame(*scene, f.order, f.row, f.ticks);
    int drawn = 0;
    for (int i = 0; i < kFramePixels; ++i) drawn += (dst[i] & 0xFFFFFF) != 0;
    EXPECT_EQ(dst[0] & 0xFFFFFF, 0u) << f.order << "/" << f.row;
    EXPECT_GT(drawn, 500) << f.order << "/" << f.row;  // the mesh
  }
}

TEST_F(MetaballSceneTest, NoiseLinesComeInBursts) {
  DataFolder folder({});
  auto scene = folder.MakeScene(surface);
  // Order 18, row 10: blob view without shake and no text, so only a burst draws.
  for (const auto& [ticks, burst] : {std::pair{0, true}, std::pair{100, false},
                                     std::pair{160, false}, std::pair{320, true},
                                     std::pair{335, false}, std::pair{640, true}}) {
    const uint32_t state = DemoRandState();
    Frame(*scene, 18, 10, ticks);
    EXPECT_EQ(DemoRandState() != state, burst) << ticks;
  }
}

}  // namespace
