// Rotozoom and scene 7: where texels land, the trail mix and the zoom's end.
#include "scenes/rotozoom.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine3d/math3d.h"
#include "framework/frame_surface.h"
#include "framework/numeric.h"
#include "scenes/rotozoom_scene.h"
#include "tests/support/scene_fixture.h"

namespace {

// Texel (u, v) carries u in red and v in green, so a pixel tells where it was sampled.
std::vector<uint32_t> CoordinateTexture() {
  std::vector<uint32_t> t(65536);
  for (uint32_t v = 0; v < 256; ++v) {
    for (uint32_t u = 0; u < 256; ++u) t[v * 256 + u] = u << 16 | v << 8 | ((u * 7 + v) & 0xFF);
  }
  return t;
}

uint32_t Texel(const std::vector<uint32_t>& texture, int u, int v) {
  return texture[size_t(v & 255) * 256 + size_t(u & 255)];
}

// Each channel (texel * (255 - trail) + d * trail) >> 8.
uint32_t Mixed(uint32_t texel, uint32_t d, uint32_t trail) {
  auto channel = [&](uint32_t t, uint32_t o) { return (t * (255 - trail) + o * trail) >> 8; };
  return channel(Red(texel), Red(d)) << 16 | channel(Green(texel), Green(d)) << 8 |
         channel(Blue(texel), Blue(d));
}

class RotozoomTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildTrigTables(); }
  const std::vector<uint32_t> texture = CoordinateTexture();
  const RowTable rows;
};

TEST_F(RotozoomTest, TurnsAboutTheCentreAndMixesTheTrail) {
  // expected(x, r) names the texel column x of frame row r shows.
  struct Case {
    const char* name;
    float angle;
    int zoom, cx, cy, trail;
    int (*u)(int x, int r);
    int (*v)(int x, int r);
  } cases[] = {
      // Unturned: texel (cx, cy) at (159, 120), one texel per pixel.
      {"still", 0.0f, 1, 128, 128, 0, [](int x, int) { return x - 31; },
       [](int, int r) { return r + 8; }},
      {"still, trails", 0.0f, 1, 128, 128, 192, [](int x, int) { return x - 31; },
       [](int, int r) { return r + 8; }},
      // Turned by a quarter (table index 1024, sine 1): moving right on the screen walks down the texture rows
      // backwards, moving down walks along the columns.
      {"quarter turn", kPi / 4 + 0.0004f, 1, 128, 128, 0, [](int, int r) { return r + 8; },
       [](int x, int) { return 287 - x; }},
      {"twice the size, other centre", 0.0f, 2, 10, 20, 0,
       [](int x, int) { return 2 * (x - 159) + 10; }, [](int, int r) { return 2 * (r - 120) + 20; }},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> frame(kFramePixels), before(kFramePixels);
    for (int i = 0; i < kFramePixels; ++i) before[i] = frame[i] = uint32_t(i) * 2654435761u & 0xFFFFFF;
    Rotozoom(c.angle, texture.data(), frame.data(), c.zoom, c.cx, c.cy, c.trail, rows);
    for (int r = 0; r < kFrameHeight; ++r) {
      for (int x = 0; x < kFrameWidth; ++x) {
        const size_t i = size_t(rows[r] + x);
        ASSERT_EQ(frame[i], Mixed(Texel(texture, c.u(x, r), c.v(x, r)), before[i], c.trail))
            << c.name << " at (" << x << ", " << r << ")";
      }
    }
  }
}

TEST_F(RotozoomTest, AnyTurnAndZoomMatchesTheClosedForm) {
  // Column x of row y = r - 120 shows the texel at u = K((x - 159)c + ys) + cx,
  // v = K(yc - (x - 159)s) + cy, taken in double precision and rounded to nearest. Stepping u
  // and v in single precision drifts off it by a texel on thousands of pixels.
  struct Case {
    float angle;
    int zoom, cx, cy, trail;
  } cases[] = {{0.3f, 1, 128, 128, 0}, {1.234f, 3, 128, 128, 192}, {2.5f, 37, 7, 200, 0}};
  for (const Case& c : cases) {
    const double s = TableSin(2 * c.angle), co = TableCos(2 * c.angle), k = c.zoom;
    std::vector<uint32_t> frame(kFramePixels), before(kFramePixels);
    for (int i = 0; i < kFramePixels; ++i) before[i] = frame[i] = uint32_t(i) * 40503u & 0xFFFFFF;
    Rotozoom(c.angle, texture.data(), frame.data(), c.zoom, c.cx, c.cy, c.trail, rows);
    for (int r = 0; r < kFrameHeight; ++r) {
      const int y = r - 120;
      for (int x = 0; x < kFrameWidth; ++x) {
        const int u = RoundNearest(k * ((x - 159) * co + y * s) + c.cx);
        const int v = RoundNearest(k * (y * co - (x - 159) * s) + c.cy);
        const size_t i = size_t(rows[r] + x);
        ASSERT_EQ(frame[i], Mixed(Texel(texture, u, v), before[i], c.trail))
            << "angle " << c.angle << " zoom " << c.zoom << " at (" << x << ", " << r << ")";
      }
    }
  }
}

class RotozoomSceneTest : public RotozoomTest {
 protected:
  void SetUp() override {
    RotozoomTest::SetUp();
    data.WritePicture("imgdist.bmp", 256, 256, texture);
    scene = std::make_unique<RotozoomScene>(surface);
  }
  DataFolder data;
  FrameSurface surface;
  std::unique_ptr<RotozoomScene> scene;
  uint8_t sceneIndex = 7;
  int word = 0x1001;
};

TEST_F(RotozoomSceneTest, OrderTwentySixShowsThePictureStillAndUnturned) {
  scene->Proc(5, 26, 0.0f, 4000, &sceneIndex, &word);
  const uint32_t* frame = surface.Pixels();
  EXPECT_EQ(frame[rows[120] + 159], Mixed(Texel(texture, 128, 128), 0, 0));
  for (int r = 0; r < kFrameHeight; ++r) {
    for (int x = 0; x < kFrameWidth; ++x) {
      ASSERT_EQ(frame[rows[r] + x], Mixed(Texel(texture, (x - 31) & 255, (r + 8) & 255), 0, 0))
          << "at (" << x << ", " << r << ")";
    }
  }
}

TEST_F(RotozoomSceneTest, TurnAndTrailsByOrder) {
  // Order 27 adds ticks * 0.000005 once per frame, whatever the ticks between frames; a later
  // order 26 frame keeps the angle; order 28 sets it from the ticks alone.
  float expected = 0.0f;
  for (int ticks : {3000, 3000, 3001, 3050}) {
    scene->Proc(0, 27, 0.0f, ticks, &sceneIndex, &word);
    expected = expected + float(ticks) * 0.000005f;
    ASSERT_EQ(scene->angle, expected) << "ticks " << ticks;
    EXPECT_EQ(scene->zoom, 1);
    EXPECT_EQ(scene->trail, 192);
  }
  scene->Proc(0, 26, 0.0f, 3100, &sceneIndex, &word);
  EXPECT_EQ(scene->angle, expected);
  EXPECT_EQ(scene->trail, 0);
  scene->Proc(0, 28, 0.0f, 3101, &sceneIndex, &word);
  EXPECT_EQ(scene->angle, 3101 * 0.03f);
  EXPECT_EQ(scene->trail, 192);
}

TEST_F(RotozoomSceneTest, ZoomGrowsAtOrderTwentyEightAndStopsAt255) {
  int ticks = 5000;
  for (int frame = 1; frame <= 300; ++frame) {
    scene->Proc(10, 28, 0.0f, ticks++, &sceneIndex, &word);
    ASSERT_EQ(scene->zoom, std::min(frame + 1, 255)) << "frame " << frame;
  }
  // At 255 texels per pixel the neighbour of the centre pixel lies 255 texels along the turn.
  const float theta = 2 * scene->angle;
  const double s = TableSin(theta), c = TableCos(theta);
  std::vector<uint32_t> frame(kFramePixels, 0);
  Rotozoom(scene->angle, texture.data(), frame.data(), scene->zoom, 128, 128, 0, rows);
  EXPECT_EQ(frame[rows[120] + 159], Mixed(Texel(texture, 128, 128), 0, 0));
  EXPECT_EQ(frame[rows[120] + 160],
            Mixed(Texel(texture, RoundNearest(128 + 255 * c), RoundNearest(128 - 255 * s)), 0, 0));
}

}  // namespace
