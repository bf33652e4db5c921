// Scene 4: flares and caption zoom paced by frames, the face fade and pulse, and the morph
// over models that do not match.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "blockgrid/block_grid.h"
#include "engine3d/math3d.h"
#include "framework/frame_surface.h"
#include "raster/blend.h"
#include "raster/random.h"
#include "scenes/tunnel_scene.h"
#include "tests/support/mesh_file_builder.h"
#include "tests/support/scene3d_fixture.h"

namespace {

constexpr uint32_t kFace = 0x00C08040u, kFace2 = 0x00204080u;

class TunnelSceneTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildTrigTables(); }

  // The tunnel alone at these ticks, with the black texture that stands in for field3.bmp.
  std::vector<uint32_t> BareTunnel(int ticks) {
    const float p = float(ticks * 0.007);
    grid->TraceTunnel(p * 500, p);
    std::vector<uint32_t> frame(kFramePixels);
    grid->DrawTunnel(blackTexture.data(), frame.data(), 0);
    return frame;
  }
  // Every pixel is `picture` mixed over the bare tunnel at `weight`.
  void ExpectFaceOverTunnel(uint32_t picture, int weight, int ticks, const char* what) {
    const std::vector<uint32_t> under = BareTunnel(ticks);
    const uint32_t* frame = surface.Pixels();
    for (int i = 0; i < kFramePixels; ++i) {
      ASSERT_EQ(frame[i], BlendMix(picture, under[i], uint32_t(weight)))
          << what << ": pixel " << i << ", weight " << weight;
    }
  }

  DataFolder data;
  FrameSurface surface;
  std::unique_ptr<BlockGrid> grid = std::make_unique<BlockGrid>();
  std::vector<uint32_t> blackTexture = std::vector<uint32_t>(256 * 256, 0);
  uint8_t sceneIndex = 4;
  int word = 64;
};

TEST_F(TunnelSceneTest, FlaresAndCaptionZoomAdvanceOncePerFrame) {
  data.WritePicture("tipo1.bmp", 80, 40, Solid(80, 40, 0x00FF0000u));
  const uint32_t state = 31337u;
  SetDemoRandState(state);
  auto scene = std::make_unique<TunnelScene>(surface);
  RandCopy rand{state};
  float x[5], y[5], vx[5], vy[5];
  for (int i = 0; i < 5; ++i) {
    x[i] = float(rand.Next() % 120 + 60);
    y[i] = float(rand.Next() % 80 + 60);
    vx[i] = float(rand.Next() % 5 - 2);
    vy[i] = float(rand.Next() % 5 - 2);
    EXPECT_EQ(scene->flareX[i], x[i]) << "flare " << i;
    EXPECT_EQ(scene->flareY[i], y[i]) << "flare " << i;
    EXPECT_EQ(scene->flareVX[i], vx[i]) << "flare " << i;
    EXPECT_EQ(scene->flareVY[i], vy[i]) << "flare " << i;
  }
  EXPECT_EQ(DemoRandState(), rand.state);

  struct Frame {
    int order, ticks;
    int zoom, drift;  // caption zoom and how far the captions moved right, afterwards
  } frames[] = {
      {12, 500, 41, 0}, {12, 500, 42, 0}, {13, 500, 43, 0},  // three frames, one tick
      {13, 505, 46, 2},                                      // 5 ticks: half is 2, then +1
      {14, 505, 47, 2},                                      // the flares rest from order 14
      {15, 506, 49, 3},                                      // the tick left over from 505
  };
  int startX[2] = {};
  for (const Frame& f : frames) {
    scene->Proc(20, f.order, 0.0f, f.ticks, &sceneIndex, &word);
    if (&f == &frames[0]) {
      startX[0] = scene->captions.x[0];
      startX[1] = scene->captions.x[1];
    }
    if (f.order < 14) {
      for (int i = 0; i < 5; ++i) {
        vx[i] += (110 - x[i]) * 0.00546875f;
        vy[i] += (80 - y[i]) * 0.00546875f;
        x[i] += vx[i];
        y[i] += vy[i];
      }
    }
    for (int i = 0; i < 5; ++i) {
      ASSERT_EQ(scene->flareX[i], x[i]) << "order " << f.order << " ticks " << f.ticks;
      ASSERT_EQ(scene->flareY[i], y[i]) << "order " << f.order << " ticks " << f.ticks;
    }
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(scene->spriteZoom[i], f.zoom) << "caption " << i << " ticks " << f.ticks;
      EXPECT_EQ(scene->captions.x[i], startX[i] + f.drift) << "caption " << i;
    }
  }
}

// On the first caption frame both captions have zoom 41: their 80 x 40 pictures are drawn
// 156 columns wide (step 41 / 80) and 40 rows high. Caption 0 has life 256, weight 0, which
// leaves d * 255 >> 8 under it; caption 1 has weight 255 and is drawn after it.
TEST_F(TunnelSceneTest, FirstCaptionFrameDrawsBothCaptionsTwiceAsWide) {
  constexpr uint32_t kCaption = 0x0060C0F0u;
  for (int k = 1; k <= 10; ++k) {
    data.WritePicture("tipo" + std::to_string(k) + ".bmp", 80, 40, Solid(80, 40, kCaption));
  }
  auto scene = std::make_unique<TunnelScene>(surface);
  // A generator state that puts both captions where all of them fits in the frame.
  uint32_t state = 1;
  for (;; ++state) {
    RandCopy rand{state};
    const int x0 = rand.Next() % 220 + 5;
    rand.Next();
    rand.Next();
    if (x0 <= 164 && rand.Next() % 220 + 5 <= 164) break;
  }
  SetDemoRandState(state);
  scene->Proc(20, 12, 0.0f, 800, &sceneIndex, &word);
  EXPECT_EQ(scene->spriteLife[0], 256);
  EXPECT_EQ(scene->spriteLife[1], 255);
  std::vector<uint32_t> expected = BareTunnel(800);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(scene->spriteZoom[i], 41);
    for (int y = scene->captions.y[i]; y < scene->captions.y[i] + 40; ++y) {
      for (int x = scene->captions.x[i]; x < scene->captions.x[i] + 156; ++x) {
        uint32_t& p = expected[y * kFrameWidth + x];
        p = BlendMix(kCaption, p, i == 0 ? 0 : 255);
      }
    }
  }
  const uint32_t* frame = surface.Pixels();
  for (int i = 0; i < kFramePixels; ++i) {
    ASSERT_EQ(frame[i], expected[i]) << i % kFrameWidth << ", " << i / kFrameWidth;
  }
}

TEST_F(TunnelSceneTest, FaceFadesInOver63TicksAndHandsOverWithoutAWord) {
  data.WritePicture("face.bmp", kFrameWidth, kFrameHeight, Solid(320, 240, kFace));
  auto scene = std::make_unique<TunnelScene>(surface);
  struct Case {
    int after, row, level;
  } cases[] = {{0, 0, 0},     {1, 3, 4},      {62, 30, 248}, {63, 30, 255},
               {64, 55, 255}, {300, 56, 255}};
  for (const Case& c : cases) {
    const int ticks = 7000 + c.after;
    sceneIndex = 4;
    word = 64;
    scene->Proc(c.row, 17, 0.0f, ticks, &sceneIndex, &word);
    ExpectFaceOverTunnel(kFace, c.level, ticks, "fade");
    EXPECT_EQ(sceneIndex, c.row >= 56 ? 5 : 4);
    EXPECT_EQ(word, 64);
  }
}

TEST_F(TunnelSceneTest, PulseRunsBetween8And128FirstDownwardsFrom118) {
  data.WritePicture("face.bmp", kFrameWidth, kFrameHeight, Solid(320, 240, kFace));
  data.WritePicture("face2.bmp", kFrameWidth, kFrameHeight, Solid(320, 240, kFace2));
  auto scene = std::make_unique<TunnelScene>(surface);
  // Ticks since the first pulse frame and the weight then, one frame per tick.
  const std::vector<std::pair<int, int>> wave = {{0, 118}, {1, 114}, {27, 10}, {28, 8},
                                                 {29, 12}, {57, 124}, {58, 128}, {59, 124},
                                                 {88, 8},  {89, 12}};
  size_t next = 0;
  for (int t = 0; t <= 89; ++t) {
    const uint32_t state = 1000u + uint32_t(t);
    SetDemoRandState(state);
    scene->Proc(t % 64, 16, 0.0f, 3000 + t, &sceneIndex, &word);
    RandCopy rand{state};
    const uint32_t picture = rand.Next() % 2 ? kFace2 : kFace;
    ASSERT_EQ(DemoRandState(), rand.state) << "one draw a frame";
    if (next < wave.size() && wave[next].first == t) {
      EXPECT_EQ(scene->pulse, wave[next].second) << "tick " << t;
      ExpectFaceOverTunnel(picture, scene->pulse, 3000 + t, "pulse");
      ++next;
    }
  }
  // Order 17 past row 56 pulses on, with the hand-over.
  scene->Proc(57, 17, 0.0f, 3091, &sceneIndex, &word);
  EXPECT_EQ(scene->pulse, 20);
  EXPECT_EQ(sceneIndex, 5);
}

// The morph blends the first objects of the four models over the faces of m2's: models
// that do not give it enough vertices leave it out, more vertices or faces than m2 has are
// never read past (the sanitizer build shows a read or write outside an array).
TEST_F(TunnelSceneTest, MorphDrawsOnlyOverModelsThatFit) {
  using meshfile::File;
  using meshfile::TriangleObject;
  std::vector<Vec3> cube = meshfile::CubeVertices();
  for (Vec3& v : cube) v = Vec3{v.x * 0.3f, v.y * 0.3f, v.z * 0.3f};
  const std::vector<Face> cubeFaces = meshfile::CubeFaces();
  std::vector<Vec3> twoCubes = cube;
  std::vector<Face> twoCubesFaces = cubeFaces;
  for (const Vec3& v : cube) twoCubes.push_back(Vec3{v.x + 0.1f, v.y, v.z});
  for (const Face& f : cubeFaces) twoCubesFaces.push_back(Face{f.i0 + 8, f.i1 + 8, f.i2 + 8});
  const std::vector<Vec3> tetra = {{0, 0, 0}, {0.3f, 0, 0}, {0, 0.3f, 0}, {0, 0, 0.3f}};
  const std::vector<Face> tetraFaces = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
  const meshfile::Bytes cubeFile = File({TriangleObject("a", cube, cubeFaces)});
  const meshfile::Bytes bigFile = File({TriangleObject("a", twoCubes, twoCubesFaces)});
  const meshfile::Bytes tetraFile = File({TriangleObject("a", tetra, tetraFaces)});
  const meshfile::Bytes none;

  struct Case {
    const char* name;
    const meshfile::Bytes* files[4];  // m1 .. m4; an empty one is not written
    bool drawn;
  } cases[] = {
      {"four cubes", {&cubeFile, &cubeFile, &cubeFile, &cubeFile}, true},
      {"m1 and m4 larger than m2", {&bigFile, &cubeFile, &cubeFile, &bigFile}, true},
      {"m3 smaller than m2", {&cubeFile, &cubeFile, &tetraFile, &cubeFile}, false},
      {"m1 smaller than m2", {&tetraFile, &cubeFile, &cubeFile, &cubeFile}, false},
      {"m4 missing", {&cubeFile, &cubeFile, &cubeFile, &none}, false},
      {"m2 missing", {&cubeFile, &none, &cubeFile, &cubeFile}, false},
  };
  // Ticks at which the pair (current, next) is (0, 1), (1, 2), (2, 3), (3, 0), (0, 1).
  const int pairTicks[5] = {10, 80, 150, 220, 290};
  for (const Case& c : cases) {
    DataFolder own;
    for (int k = 0; k < 4; ++k) {
      if (!c.files[k]->empty()) own.WriteBytes("m" + std::to_string(k + 1) + ".3ds", *c.files[k]);
    }
    auto scene = std::make_unique<TunnelScene>(surface);
    for (int n = 0; n < 5; ++n) {
      const int ticks = pairTicks[n];
      scene->Proc(20, 14 + n % 2, 0.0f, ticks, &sceneIndex, &word);
      EXPECT_EQ(scene->current, n % 4) << c.name;
      EXPECT_EQ(scene->next, (n + 1) % 4) << c.name;
      const std::vector<uint32_t> under = BareTunnel(ticks);
      const bool same = std::equal(under.begin(), under.end(), surface.Pixels());
      EXPECT_EQ(!same, c.drawn) << c.name << ", ticks " << ticks;
    }
  }
}

}  // namespace
